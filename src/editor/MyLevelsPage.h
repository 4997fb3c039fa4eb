#pragma once
// The "我的关卡" page: the player's saved levels, each to play, edit or delete (a delete asks
// once more). Rows are built from the level folder each time the page opens or changes.
#include <string>

#include "platform/core/Component.h"

namespace eng {
class Registry;
}

class MyLevelsPage : public eng::Component {
  public:
    /// Object path of the rows' parent (the scroll view's content).
    std::string listPath = "/Canvas/View/List";

    void onStart() override;

    void Refresh();
    void NewLevel();
    void PlayLevel(const std::string& name);
    void EditLevel(const std::string& name);
    void DeleteLevel(const std::string& name);

    const std::string& status() const { return status_; }

  private:
    void setStatus(std::string text);
    std::string pendingDelete_;
    std::string status_;
};

void registerMyLevelsPage(eng::Registry& registry);
