// What a rewarded ad pays when it reports its reward; only `doublecoins` pays.
#pragma once

namespace denim {

namespace RewardTypes {
enum Value : int {
  keys = 0,
  loseLevel = 1,
  goldChest = 2,
  live = 3,
  doublecoins = 4,
  doubleWheelCoin = 5,
  shopAdMoney = 6
};
}
using RewardType = RewardTypes::Value;

}  // namespace denim
