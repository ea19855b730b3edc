/*
 * Gives the forms their message box, focus tracking and clickable items. A TopicMap hooks each
 * control through OnFocus, so that a shared topic number follows the focus, and can look the topic
 * up again on request. The clickable widgets hold an action that may be empty, and test it before
 * each call.
 */
#include "ui/widgets.h"

#include "help_file.h"

namespace tarvxset::ui {

using finalcut::FMessageBox;

namespace {
// A count, not a flag: if a second box opens over the first, closing it leaves 1 and
// MessageShowing stays true.
int open_messages = 0;
}  // namespace

bool MessageShowing() { return open_messages > 0; }

int ShowMessage(finalcut::FWidget* parent, std::string_view title, std::string_view text,
                bool ok_cancel) {
  // Long messages are broken into lines so that the box fits an 80-column screen.
  std::string body;
  for (const std::string& line : WrapText(text, 60)) {
    // The break goes in only once there is text, so leading empty lines vanish: "", "a", "", "b"
    // gives "a", an empty line, then "b".
    if (!body.empty()) body += '\n';
    body += line;
  }
  FMessageBox box{Fs(title), Fs(body), FMessageBox::ButtonType::Ok,
                  ok_cancel ? FMessageBox::ButtonType::Cancel : FMessageBox::ButtonType::Reject,
                  FMessageBox::ButtonType::Reject, parent};
  ++open_messages;
  const bool ok = box.exec() == FMessageBox::ButtonType::Ok;
  --open_messages;
  return ok ? 1 : 2;
}

void OnFocus(finalcut::FWidget& w, const std::function<void()>& action) {
  w.addCallback("focus-in", [action] { action(); });
  for (finalcut::FObject* child : w.getChildren()) {
    // Only direct children are hooked, and windows among them are skipped.
    if (auto* cw = dynamic_cast<finalcut::FWidget*>(child); cw != nullptr && !cw->isWindowWidget())
      cw->addCallback("focus-in", [action] { action(); });
  }
}

void TopicMap::Add(finalcut::FWidget& w, int topic, int& help_topic) {
  topics_.emplace_back(&w, topic);
  OnFocus(w, [&help_topic, topic] { help_topic = topic; });
}

void TopicMap::Refresh(int& help_topic) const {
  const finalcut::FWidget* focus = finalcut::FWidget::getFocusWidget();
  // With no focus, or a focused widget that matches no entry, the topic keeps its old value.
  if (focus == nullptr) return;
  for (const auto& [w, topic] : topics_)
    if (focus == w || focus->getParentWidget() == w) help_topic = topic;
}

MenuButton::MenuButton(const std::string& caption, finalcut::FWidget* parent)
    : finalcut::FButton{Fs(caption), parent} {
  setFlat();
  unsetShadow();
  addCallback("clicked", [this] {
    if (action) action();
  });
}

// Leaves out the base handler, which would move the focus. The key counts as handled even when the
// button is disabled.
void MenuButton::onAccel(finalcut::FAccelEvent* ev) {
  ev->accept();
  if (isEnabled() && action) action();
}

void MenuButton::onKeyPress(finalcut::FKeyEvent* ev) {
  const finalcut::FKey key = ev->key();
  if (key == finalcut::FKey::Return || key == finalcut::FKey::Enter ||
      key == finalcut::FKey::Space) {
    ev->accept();
    if (isEnabled() && action) action();
    return;
  }
  finalcut::FButton::onKeyPress(ev);
}

void ClickLabel::onMouseDown(finalcut::FMouseEvent* ev) {
  finalcut::FLabel::onMouseDown(ev);
  // The base class sees every press first; only the left button runs the action.
  if (ev->getButton() == finalcut::MouseButton::Left && action) action();
}

}  // namespace tarvxset::ui
