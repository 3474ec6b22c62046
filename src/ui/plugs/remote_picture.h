#pragma once

#include <QPixmap>
#include <QSize>
#include <array>

namespace ui {

// The picture of the processor's remote control in the remote dialog: the
// 25 learnable keys where they sit on the remote, labelled in the language
// given, the learnt ones marked with a green dot and one key (a function
// 1..25, 0 for none) highlighted. Drawn in code at any pixel ratio.
struct RemotePicture {
  static constexpr QSize kSize{200, 440};
  bool english = false;
  std::array<bool, 25> learnt{};
  int highlighted = 0;

  QPixmap Render(qreal devicePixelRatio) const;
  // The function whose key lies under `point` (logical pixels), or 0.
  static int FunctionAt(QPoint point);
};

}  // namespace ui
