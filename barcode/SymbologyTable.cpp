#include "SymbologyTable.h"

namespace mq::barvel {

const Symbology SymbologyTable[kSymbologyCount] = {
    {"2_5_interleaved", 1}, {"2_5_industrial", 1}, {"2_5_matrix", 1},   {"Code39", 0},
    {"Code39 Extended", 0}, {"Code128A", 0},       {"Code128B", 0},     {"Code128C", 1},
    {"Code93", 0},          {"Code93 Extended", 0}, {"MSI", 1},         {"PostNet", 1},
    {"Codebar", 0},         {"EAN8", 1},           {"EAN13", 1},        {"UPC_A", 1},
    {"UPC_E0", 1},          {"UPC_E1", 1},         {"UPC Supp2", 1},    {"UPC Supp5", 1},
    {"EAN128A", 0},         {"EAN128B", 0},        {"EAN128C", 1},      {"Code128Auto", 0},
};

}  // namespace mq::barvel
