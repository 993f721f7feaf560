/* A stand-in barcode library for the binding tests: Make answers 7. */
int Make(const char* text, int symbology, int height, const char* outputPath) {
  (void)text, (void)symbology, (void)outputPath;
  return height + 7;
}
