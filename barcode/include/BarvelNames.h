/* The names of Barvel's symbologies, by index (as `barvel --list` shows them). */
#ifndef BARVEL_NAMES_H
#define BARVEL_NAMES_H

#include "Barvel.h"

static const char* const barvelSymbologyNames[BARVEL_SYMBOLOGY_COUNT] = {
    "2_5_interleaved", "2_5_industrial", "2_5_matrix", "Code39",    "Code39 Extended",
    "Code128A",        "Code128B",       "Code128C",   "Code93",    "Code93 Extended",
    "MSI",             "PostNet",        "Codebar",    "EAN8",      "EAN13",
    "UPC_A",           "UPC_E0",         "UPC_E1",     "UPC Supp2", "UPC Supp5",
    "EAN128A",         "EAN128B",        "EAN128C",    "Code128Auto"};

#endif /* BARVEL_NAMES_H */
