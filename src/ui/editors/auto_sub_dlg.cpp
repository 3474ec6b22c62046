/*
 * Shows a modeless dialog with an explanation, an on/off check box and a 0 to 100 percent level
 * slider whose label follows it as it moves. The check box enables or disables the caption, slider
 * and value together. Refresh puts the dialog back to off at 0%, and Retext loads the language
 * file's texts for the dialog and then sizes the explanation to fit them. The constructor calls
 * Refresh before Retext, so the controls have their state before the texts arrive.
 */
#include "ui/editors/auto_sub_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

#include "ui/controls/artwork.h"
#include "ui/controls/ctrl_id.h"
#include "ui/controls/x_bmp_slider.h"
#include "ui/shell/command_ids.h"
#include "ui/shell/page_context.h"
#include "ui/shell/ui_language.h"

namespace ui {

namespace {

using namespace ids::autosub;

// Example: 35 gives "35%".
QString LevelText(int position) {
  return QStringLiteral("%1%").arg(position);
}

}  // namespace

CAutoSubDlg::CAutoSubDlg(PageContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
  setObjectName(QStringLiteral("CAutoSubDlg"));
  setModal(false);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, art::PageBackground());
  setPalette(pal);
  setAutoFillBackground(true);

  text_ = new QLabel(this);
  SetCtrlId(text_, kText);
  text_->setWordWrap(true);
  text_->setAttribute(Qt::WA_TranslucentBackground);
  on_ = new QCheckBox(this);
  SetCtrlId(on_, kOn);
  on_->setAttribute(Qt::WA_TranslucentBackground);
  caption_ = new QLabel(this);
  SetCtrlId(caption_, kCaption);
  caption_->setAttribute(Qt::WA_TranslucentBackground);
  slider_ = new CXBmpSlider(this);
  SetCtrlId(slider_, kSlider);
  slider_->UseHorizontalStyle();
  slider_->SetRange(100, 0);
  // The caption's mnemonic moves focus to the slider.
  caption_->setBuddy(slider_);
  value_ = new QLabel(this);
  SetCtrlId(value_, kValue);
  value_->setAttribute(Qt::WA_TranslucentBackground);
  // Wide enough for the widest text, "100%", plus 6 px, so the row does not shift as the value
  // changes.
  value_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 6);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(16, 14, 16, 16);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(10);
  grid->addWidget(text_, 0, 0, 1, 3);
  grid->addWidget(on_, 1, 0, 1, 3);
  grid->addWidget(caption_, 2, 0);
  grid->addWidget(slider_, 2, 1, Qt::AlignVCenter);
  grid->addWidget(value_, 2, 2);
  // The dialog takes the layout's size and cannot be resized.
  grid->setSizeConstraint(QLayout::SetFixedSize);
  // The explanation's width follows the slider's width plus 120; Retext derives its height from
  // this width.
  text_->setFixedWidth(slider_->sizeHint().width() + 120);

  connect(on_, &QCheckBox::clicked, this, &CAutoSubDlg::SwitchClicked);
  // Only the label follows the slider here.
  connect(slider_, &CXBmpSlider::SliderMoved, this,
          [this](int, int position) { value_->setText(LevelText(position)); });

  Refresh();
  Retext();
}

void CAutoSubDlg::Refresh() {
  // The slider goes back to 0 with its label, so that the two agree.
  slider_->SetPos(0);
  value_->setText(LevelText(0));
  on_->setChecked(false);
  // Called directly because setChecked does not emit clicked; without it the enabled states would
  // stay as they were.
  SwitchClicked(false);
}

void CAutoSubDlg::SwitchClicked(bool ticked) {
  caption_->setEnabled(ticked);
  value_->setEnabled(ticked);
  slider_->SetEnabled(ticked);
  slider_->update();
}

void CAutoSubDlg::Retext() {
  const UiLanguage& lang = context_.language;
  lang.ApplyDialogTexts(this, ids::kAutoSubDialog);
  // The language file's title is kept when it has one; the built-in text fills in only an empty
  // title.
  if (windowTitle().isEmpty()) setWindowTitle(lang.Pick("自动超低音量衰减", "Auto SUB vol decay"));
  // The slider's accessible name follows the caption in the current language, so it is set again
  // on every Retext.
  slider_->setAccessibleName(caption_->text());
  // The explanation's lines in this language, all of them.
  text_->setFixedHeight(text_->heightForWidth(text_->maximumWidth()));
}

void CAutoSubDlg::keyPressEvent(QKeyEvent* event) {
  // Enter and the help key do nothing; Esc closes.
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F1:
      event->accept();
      return;
    // Closes through close() instead of QDialog's Escape handling, which would call reject.
    case Qt::Key_Escape:
      event->accept();
      close();
      return;
    default:
      // Any other key gets QDialog's handling.
      QDialog::keyPressEvent(event);
  }
}

}  // namespace ui
