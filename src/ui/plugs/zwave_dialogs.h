#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace ui {

struct PageContext;
class CXBmpSlider;

// Control ids of the plug list page and the plug dialogs.
namespace ids::zwave_list {
inline constexpr int kDialog = 481;
inline constexpr int kList = 1223;
inline constexpr int kDelete = 1075;
inline constexpr int kAdd = 1076;
}  // namespace ids::zwave_list
namespace ids::zwave_edit {
inline constexpr int kDialog = 480;
inline constexpr int kTypeLabel = 1005;
inline constexpr int kType = 1134;
inline constexpr int kNameLabel = 1007;
inline constexpr int kName = 1038;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
}  // namespace ids::zwave_edit
namespace ids::zwave_switch {
inline constexpr int kDialog = 485;
inline constexpr int kOn = 1068;
inline constexpr int kOff = 1069;
}  // namespace ids::zwave_switch
namespace ids::zwave_light {
inline constexpr int kDialog = 484;
inline constexpr int kCaption = 1005;
inline constexpr int kSlider = 1014;
inline constexpr int kValue = 1232;
inline constexpr int kOff = 1070;
inline constexpr int kMax = 1071;
inline constexpr int kWarningTitle = 1237;
inline constexpr int kWarning1 = 1238;
inline constexpr int kWarning2 = 1239;
inline constexpr int kTip = 1007;
}  // namespace ids::zwave_light

// What the plug page and dialogs need from the smart-plug window.
struct PlugServices {
  PageContext* context = nullptr;
  // The main view's plug command with its delayed wait dialog (text, code,
  // node, value, delay in ms). Empty: the request goes straight to the
  // session, without a wait dialog.
  std::function<void(const QString& text, std::uint8_t code, std::uint8_t node, std::uint8_t value,
                     int delayMs)>
      startPlugCommand;
  // Reloads every plug list of the window (list, scene editor, learning).
  // Empty: only the plug list page reloads itself.
  std::function<void()> reloadLists;
};

// The list icon of a plug type (0 none, 1 switch, 2 dimmer), 48 x 48
// device-independent pixels at `dpr`.
QPixmap PlugIcon(int type, qreal dpr);
// The default name of a new plug of `type`: its prefix and the smallest
// number 1..254 no present plug's name equals.
QString DefaultPlugName(const PageContext& context, int type);

// "Plug property" (480): the type and name of a plug, or of a plug to add
// (node 0). OK writes the record of an existing plug, or prepares the new
// plug's record and starts the remove-then-add flow.
class CDlgZwaveEdit : public QDialog {
  Q_OBJECT

 public:
  CDlgZwaveEdit(PlugServices services, int node, QWidget* parent = nullptr);

  // Shows `node` (0: add mode with a default switch name).
  void SetNode(int node);
  int Node() const { return node_; }
  void Retext();
  // OK with `name` as typed: false when the dialog stays open.
  bool Submit(const QString& name);
  QComboBox* TypeCombo() const { return type_; }
  QLineEdit* NameEdit() const { return name_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void TypeChosen(int index);
  void Notice(const char* chinese, const char* english);

  PlugServices services_;
  int node_ = 0;
  QLabel* typeLabel_;
  QComboBox* type_;
  QLabel* nameLabel_;
  QLineEdit* name_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

// "Switch: name" (485): turns a switch plug on (255) or off (0).
class CDlgZwaveSwitch : public QDialog {
  Q_OBJECT

 public:
  CDlgZwaveSwitch(PlugServices services, int node, QWidget* parent = nullptr);

  void SetNode(int node);
  int Node() const { return node_; }
  void Retext();
  void TurnOn();
  void TurnOff();

 private:
  void Send(std::uint8_t value);

  PlugServices services_;
  int node_ = 0;
  QPushButton* on_;
  QPushButton* off_;
};

// "Voltage: name" (484): the level of a dimmer plug, sent when the slider
// is released; OFF and Max set the ends and send.
class CDlgZwaveLight : public QDialog {
  Q_OBJECT

 public:
  CDlgZwaveLight(PlugServices services, int node, QWidget* parent = nullptr);

  void SetNode(int node);
  int Node() const { return node_; }
  void Retext();
  // The label's text for a level (0..99).
  QString LevelText(int value) const;
  CXBmpSlider* Slider() const { return slider_; }
  QLabel* ValueLabel() const { return value_; }
  // As the slider's release does: sends its level.
  void Release();
  void SetOff();
  void SetMax();

 private:
  bool Connected();

  PlugServices services_;
  int node_ = 0;
  CXBmpSlider* slider_;
  QLabel* caption_;
  QLabel* value_;
  QPushButton* off_;
  QPushButton* max_;
  QLabel* warningTitle_;
  QLabel* warning1_;
  QLabel* warning2_;
  QLabel* tip_;
};

// "Plug list" (481): every present plug as an icon with its name. A click
// opens the switch or dimmer dialog of the plug, a right click (or the menu
// key) its edit dialog; Add plug and Delete plug start those flows. The
// page owns the three dialogs, each at most once.
class CDlgZwaveList : public QWidget {
  Q_OBJECT

 public:
  explicit CDlgZwaveList(PlugServices services, QWidget* parent = nullptr);
  ~CDlgZwaveList() override;

  // Items from the plug store: present nodes 2..232 in order.
  void Reload();
  void Retext();
  // Closes the switch, dimmer and edit dialogs (the window closes, or the
  // device went away).
  void CloseDialogs();

  // What the items and buttons do.
  void OpenPlug(int node);
  void EditPlug(int node);
  void AddPlug();
  void DeletePlug();

  QListWidget* List() const { return list_; }
  CDlgZwaveSwitch* SwitchDialog() const { return switch_.data(); }
  CDlgZwaveLight* LightDialog() const { return light_.data(); }
  CDlgZwaveEdit* EditDialog() const { return edit_.data(); }

  QSize sizeHint() const override;

 private:
  void Notice(const char* chinese, const char* english);
  void Place(QDialog* dialog);
  int NodeOf(const QListWidgetItem* item) const;

  PlugServices services_;
  QListWidget* list_;
  QPushButton* delete_;
  QPushButton* add_;
  QPointer<CDlgZwaveSwitch> switch_;
  QPointer<CDlgZwaveLight> light_;
  QPointer<CDlgZwaveEdit> edit_;
};

}  // namespace ui
