// Small helpers shared by the forms of the setup program's user interface.
#pragma once

#include <final/final.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvxset::ui {

// A control's place given as row and column within its form, counted from 0.
inline finalcut::FPoint At(int row, int col) { return finalcut::FPoint{col + 1, row + 1}; }

inline finalcut::FString Fs(std::string_view s) { return finalcut::FString{std::string(s)}; }
inline std::string Str(const finalcut::FString& s) { return s.toString(); }

// Shows a message box; answers 1 for OK and 2 for Cancel (or the box closed otherwise).
int ShowMessage(finalcut::FWidget* parent, std::string_view title, std::string_view text,
                bool ok_cancel);

// True while a message box waits for its answer.
bool MessageShowing();

// Calls `action` whenever `w`, or a widget inside it such as a combo box's input field,
// receives the focus.
void OnFocus(finalcut::FWidget& w, const std::function<void()>& action);

// The help topics of a form's controls. The topic follows the focus; before help is
// shown it is taken once more from the control that has the focus now, since the toolkit
// does not report the focus that a control gets back when a form above it closes.
class TopicMap {
 public:
  void Add(finalcut::FWidget& w, int topic, int& help_topic);
  void Refresh(int& help_topic) const;

 private:
  std::vector<std::pair<finalcut::FWidget*, int>> topics_;
};

// A one-line item of a form's own menu line. Its hotkey and any extra accelerator run the
// action without moving the focus, so that help still refers to the field being edited.
class MenuButton : public finalcut::FButton {
 public:
  MenuButton(const std::string& caption, finalcut::FWidget* parent);
  std::function<void()> action;
  void onAccel(finalcut::FAccelEvent* ev) override;
  // Enter and Space run the action at once: the toolkit's own click comes from a timer,
  // and a form opened from inside a timer would get no timer ticks of its own.
  void onKeyPress(finalcut::FKeyEvent* ev) override;
};

// A label that reacts to a mouse click.
class ClickLabel : public finalcut::FLabel {
 public:
  using finalcut::FLabel::FLabel;
  std::function<void()> action;
  void onMouseDown(finalcut::FMouseEvent* ev) override;
};

}  // namespace tarvxset::ui
