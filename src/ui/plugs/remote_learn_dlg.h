#pragma once

#include <QString>
#include <QWidget>
#include <filesystem>
#include <vector>

#include "core/plugs/key_files.h"
#include "core/plugs/plug_events.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace ui {

struct PageContext;

// Control ids of the infra-red key page (516).
namespace ids::remote_learn {
inline constexpr int kDialog = 516;
inline constexpr int kPlugLabel = 1228;
inline constexpr int kPlug = 1134;
inline constexpr int kKeyList = 1223;
inline constexpr int kNameLabel = 1229;
inline constexpr int kName = 1038;
inline constexpr int kLearn = 1233;
inline constexpr int kTransmit = 1232;
inline constexpr int kRename = 1234;
inline constexpr int kClear = 1235;
}  // namespace ids::remote_learn

// "Learn": the 32 infra-red keys of one blaster plug, as its key file
// holds them. The user renames a key, learns it, sends it as a test and
// clears it. Learning and sending show their progress on the page, with a
// cancel button and a time limit, so a blaster that never answers leaves
// the window usable. The smart-plug window hosts it and hands it every
// plug report through PlugMessage.
class CRemoteLearnDlg : public QWidget {
  Q_OBJECT

 public:
  // What the page waits for.
  enum class Waiting { Nothing, Learning, Sending };
  // A blaster that has not reported by then is given up.
  static constexpr int kWaitLimitMs = 20000;
  // How long a finished learning or sending stays on the page.
  static constexpr int kFinishMs = 1000;
  static constexpr int kNoticeMs = 1100;

  // The documents folder followed by "620/Plug".
  static std::filesystem::path DefaultKeyFolder();

  CRemoteLearnDlg(PageContext& context, std::filesystem::path keyFolder, QWidget* parent = nullptr);
  ~CRemoteLearnDlg() override;

  // The plug combo from the present nodes (keeping the selected plug when
  // it is still there), then the key list.
  void Refresh();
  // Texts in the current language.
  void Retext();
  // A report of the plug controller (the host passes every one).
  void PlugMessage(const core::plugs::PlugEvent& event);

  // The selected plug's node, 0 when none.
  int SelectedNode() const;
  void SelectNode(int node);
  // The selected key index, -1 when no row is selected.
  int SelectedKey() const;
  void SelectKey(int key);
  Waiting WaitingFor() const { return waiting_; }
  // The progress text (empty when nothing is shown).
  QString ProgressText() const;
  core::plugs::KeyFiles& Keys() { return keys_; }

  void Learn();
  void Transmit();
  void Rename();
  void Clear();
  // Stops waiting for the blaster and asks the controller to stop too.
  void CancelWait();

  QSize sizeHint() const override;

 private:
  void FillKeys();
  bool CheckSelection(bool needConnection, bool renaming = false);
  void StartWait(Waiting what, int node, int value);
  void ShowProgress(const QString& text, const QColor& color);
  void Finish(bool closeNow);
  void EndWait();
  void ReportFileResult(core::plugs::KeyFiles::Result result, int node);
  void MarkKey(int node, int status);

  PageContext& context_;
  core::plugs::KeyFiles keys_;
  QLabel* plugLabel_;
  QComboBox* plug_;
  QTreeWidget* list_;
  QLabel* nameLabel_;
  QLineEdit* name_;
  QPushButton* learn_;
  QPushButton* transmit_;
  QPushButton* rename_;
  QPushButton* clear_;
  QLabel* fileState_;
  QWidget* progressBox_;
  QLabel* progressText_;
  QProgressBar* progress_;
  QPushButton* cancel_;
  QTimer* limit_;
  QTimer* finish_;
  Waiting waiting_ = Waiting::Nothing;
  int waitNode_ = 0;
  int learnNode_ = 0;  // the node of the last learning (its late reports still count)
  int node_ = 0;       // the plug the list shows
  bool filling_ = false;
};

}  // namespace ui
