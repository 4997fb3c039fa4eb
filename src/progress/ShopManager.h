#pragma once
// The shop panel's buttons; the shop itself sells nothing yet. Refreshes the hint counter when
// its scene starts.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class Registry;
}

class ShopManager : public eng::Component {
  public:
    eng::Ref<eng::Object> shoppanel;

    void onStart() override;
    void GotoShopPanel();
    void GoBack();
    /// No packs are sold: does nothing.
    void BuyPack(int pack);
};

void registerShopManager(eng::Registry& registry);
