#include "ui/help_forms.h"

#include <cstdlib>

#include "help_file.h"

namespace tarvxset::ui {

using finalcut::FPoint;
using finalcut::FSize;

void ShowHelp(finalcut::FWidget* parent, AppContext& ctx, int topic) {
  if (ctx.help_open || MessageShowing()) return;
  const std::optional<std::string> text =
      LoadHelpTopic(HelpFileCandidates(std::getenv("TARVX"), ctx.exe_dir), topic);
  if (!text) {
    ShowMessage(parent, "", "Help file 'tarvxhlx.txt' not found", false);
    return;
  }
  ctx.help_open = true;
  {
    HelpForm form{parent, topic, *text};
    form.exec();
  }
  ctx.help_open = false;
}

HelpForm::HelpForm(finalcut::FWidget* parent, int topic, const std::string& text)
    : finalcut::FDialog{parent} {
  setText("Tarvex - Help");
  setModal();
  setGeometry(FPoint{9, 3}, FSize{63, 18});
  label1_.setGeometry(At(1, 4), FSize{42, 1});
  label1_.setText(Fs(TopicLine(topic)));
  label2_.setGeometry(At(3, 4), FSize{13, 1});
  text1_.setGeometry(At(4, 3), FSize{56, 11});
  // The topic's text is one long line; it is broken at blanks to fit the window.
  for (const std::string& line : WrapText(text, 56 - 3)) text1_.append(Fs(line));
  continue_.setGeometry(At(2, 47), FSize{12, 1});
  continue_.addCallback("clicked", [this] { close(); });
  continue_.setFocus();
}

IntroForm::IntroForm(finalcut::FWidget* parent, AppContext& ctx)
    : finalcut::FDialog{parent}, ctx_{ctx} {
  setText("Tarvex - Clipper S87 to Clipper 5.xx conversion");
  setModal();
  setGeometry(FPoint{5, 2}, FSize{64, 20});
  // The form's menu line: a caption, then three items that open general topics.
  hlpmnu_.setGeometry(At(0, 1), FSize{12, 1});
  // A flat button needs room for its caption and a blank on either side.
  opmnu_.setGeometry(At(0, 15), FSize{13, 1});
  envmnu_.setGeometry(At(0, 29), FSize{14, 1});
  repmnu_.setGeometry(At(0, 44), FSize{10, 1});
  opmnu_.action = [this] { ShowHelp(this, ctx_, 20); };
  envmnu_.action = [this] { ShowHelp(this, ctx_, 21); };
  repmnu_.action = [this] { ShowHelp(this, ctx_, 22); };

  const struct {
    int row, col;
  } places[10] = {{1, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {9, 25}, {11, 3}, {12, 3}, {13, 3}};
  for (int i = 0; i < 10; ++i) {
    const size_t width = std::max<size_t>(1, labels_[i].getText().getLength());
    labels_[i].setGeometry(At(places[i].row, places[i].col), FSize{width, 1});
  }
  continue_.setGeometry(At(15, 25), FSize{10, 1});
  continue_.addCallback("clicked", [this] { close(); });
  continue_.setFocus();
}

}  // namespace tarvxset::ui
