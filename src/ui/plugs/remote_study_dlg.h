#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace ui {

class UiLanguage;

// Control ids of the learning dialog (372).
namespace ids::remote_study {
inline constexpr int kDialog = 372;
inline constexpr int kLearningText = 1167;
inline constexpr int kKeyCodeLabel = 1007;
inline constexpr int kKeyCode = 1038;
inline constexpr int kClosingNotice = 1006;
inline constexpr int kCancel = 3;
inline constexpr int kClose = 1;
}  // namespace ids::remote_study

// "Learning": waits while the processor learns one function of the remote.
// Shown modal over the remote dialog; a code handed in shows as two hex
// digits and closes the dialog a second later. Cancelling (the button or
// the window's close) while no code has arrived calls `onCancel`, which
// ends the learning on the processor.
class CRemoteStudyDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kCloseDelayMs = 1000;

  // The text shown while learning `function` (1..25), in `english` or
  // Chinese; empty for another number.
  static QString LearningText(int function, bool english);

  CRemoteStudyDlg(const UiLanguage& language, int function, std::function<void()> onCancel,
                  QWidget* parent = nullptr);
  ~CRemoteStudyDlg() override;

  int Function() const { return function_; }
  // A code arrived: shown, "Cancel" gives way to "Close", and the dialog
  // closes after kCloseDelayMs. Later codes only update the text.
  void ShowCode(std::uint8_t code);
  bool CodeArrived() const { return codeArrived_; }
  // Caption and texts in the current language.
  void Retext();

  QSize sizeHint() const override;

 protected:
  void done(int result) override;

 private:
  const UiLanguage& language_;
  int function_;
  std::function<void()> onCancel_;
  QLabel* learningText_;
  QLabel* keyCodeLabel_;
  QLineEdit* keyCode_;
  QLabel* closingNotice_;
  QPushButton* cancel_;
  QPushButton* close_;
  QTimer* closeTimer_;
  bool codeArrived_ = false;
  bool ended_ = false;
};

}  // namespace ui
