#pragma once
// Names for assistive tools. On Linux Qt names a drop-down list by its current entry and leaves
// its caption to the label beside it; the program's lists carry their caption as their name, so
// that a tool finds "条码类型" or "串口选择:" by the word the user sees.
class QObject;

namespace mq {

// Makes every drop-down list that has an accessible name report it as its name (its entry stays
// its value), and gives the text field inside a named list or number field that name too. Safe
// to call more than once; the dialogs call it before their first window.
void installAccessibleNames();
// The one field now: a text field inside a named list or number field takes its name.
void nameInnerEdit(QObject* edit);

}  // namespace mq
