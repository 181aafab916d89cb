#include "ui/WinPanel.h"

namespace denim {

Ref<WinPanel> WinPanel::ins;

// Stores itself before its first frame, without a check.
void WinPanel::Start() {
  ins = Ref<WinPanel>(this);
}

// The count-up, the coins and the double-coins request come with the win panel.
void WinPanel::SetProgreesVale(float) {}

}  // namespace denim
