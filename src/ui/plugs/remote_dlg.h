#pragma once

#include <QDialog>
#include <QPointer>
#include <array>
#include <cstdint>

#include "ui/plugs/remote_study_dlg.h"

class QLabel;
class QPushButton;

namespace ui {

struct PageContext;

// Control ids of the remote dialog (373): the key of function k (1..25) is
// kKeyFirst + k - 1.
namespace ids::remote {
inline constexpr int kDialog = 373;
inline constexpr int kKeyFirst = 1599;
inline constexpr int kKeyCount = 25;
inline constexpr int kApply = 1;
inline constexpr int kLoadFile = 3;
inline constexpr int kSaveFile = 4;
inline constexpr int kPicture = 1216;
constexpr int KeyId(int function) {
  return kKeyFirst + function - 1;
}
}  // namespace ids::remote

// "Learn remoter control": teaches the processor the codes of an infra-red
// remote, one function at a time, and keeps the learnt table. Modeless,
// opened only while connected. A key button asks the processor to learn
// its function and waits in the learning dialog for the code; Apply sends
// the table back; Load file and Save file keep it as a remote data file.
// The table lives in the session's records, which the receiving thread
// writes too; the dialog changes it only through the core's operations.
// Learning is not a parameter edit: nothing of it goes into the edit
// history.
class CRemoteDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CRemoteDlg(PageContext& context, QWidget* parent = nullptr);
  ~CRemoteDlg() override;

  // Caption, key captions, picture and the open learning dialog in the
  // current language.
  void Retext();
  // The learnt marks from the session's table.
  void Refresh();
  // The code the processor learnt (queued from the receiving thread): to
  // the learning dialog when one is open.
  void KeyLearnt(std::uint8_t code);

  // The buttons' work, as a click does it.
  void Learn(int function);
  void Apply();
  void LoadFile();
  void SaveFile();

  QPushButton* KeyButton(int function) const;
  CRemoteStudyDlg* StudyDialog() const { return study_.data(); }

  QSize sizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool RequireConnection();
  void ShowPicture();
  void Notice(const char* chinese, const char* english);

  PageContext& context_;
  std::array<QPushButton*, ids::remote::kKeyCount> keys_{};
  QPushButton* apply_;
  QPushButton* load_;
  QPushButton* save_;
  QLabel* picture_;
  QPointer<CRemoteStudyDlg> study_;
  int highlighted_ = 0;
  int hovered_ = 0;
  int focused_ = 0;
};

}  // namespace ui
