#pragma once
// The toolkit's own windows (file boxes, standard buttons) in Chinese, as the program's are: the
// toolkit's installed translation, the few words it lacks, and Chinese dates and numbers.
namespace mq {

// Installs the translation into the running application. Safe to call more than once.
void speakChineseInToolkit();

}  // namespace mq
