#pragma once
// Text typed into a dialog on its way into the model: only characters that GBK holds, and no more
// bytes than the element's field has room for. A refusal tells the user why and changes nothing.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mq {

class Ui;

// The GBK bytes of `utf8`, or nullopt after a message ("提醒") naming the first character that GBK
// cannot hold, or saying that the text is longer than `maxBytes` GBK bytes.
std::optional<std::string> acceptTyped(std::string_view utf8, std::size_t maxBytes, Ui& ui);

// The same for a path chosen in a file box: nullopt after a message when GBK cannot name it.
std::optional<std::string> acceptChosenPath(std::string_view utf8, Ui& ui);

// Multi-line fields show lines with "\n"; the model separates them with CR LF.
std::string toModelLines(std::string_view utf8);
std::string fromModelLines(std::string_view utf8);

// What a field shows of model text: GBK as UTF-8, with a character that is not GBK shown as
// U+FFFD (the dialog keeps the original bytes until the user edits the field).
std::string shownText(std::string_view gbkText);

// Model text without the blanks at its end: the flows store a fixed text, and a barcode's data in
// its caption, with a space after it.
std::string withoutTrailingSpaces(std::string s);

// Room of the element fields that dialogs fill, in GBK bytes: a buffer's capacity less its
// terminator, and less the space that the flows append to a fixed text.
inline constexpr std::size_t kFixedTextRoom = 16384 - 1 - 1;
inline constexpr std::size_t kSegmentTextRoom = 256 - 1;
// A counter segment's text is its number (at most 11 characters, "-2147483648") and its suffix.
inline constexpr std::size_t kSegmentSuffixRoom = kSegmentTextRoom - 11;
// A counter element's text is its number, its suffix and a space.
inline constexpr std::size_t kCounterSuffixRoom = 16384 - 1 - 11 - 1;
// The unit is stored with a space after it.
inline constexpr std::size_t kMeasureUnitRoom = 125 - 1 - 1;
inline constexpr std::size_t kFaceNameRoom = 32 - 1;

}  // namespace mq
