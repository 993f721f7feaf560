#pragma once
// The canvas as assistive tools see it: named "标签编辑区", described by what is selected, with
// actions to place an element with the current tool, edit, delete and walk the elements.
namespace mq {

// Installs the accessible interface of the canvas window; safe to call more than once.
void installCanvasAccessibility();

}  // namespace mq
