// The game scene with the win-panel ending bound to its start: the win panel shows 1.5 s in
// with a match of 87 %, for looking at the panel (nothing in a level calls that ending).
#pragma once

namespace denim {

void BuildWinPanelScene();

}  // namespace denim
