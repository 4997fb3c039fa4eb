#pragma once
// A one-line text field: a press takes the keyboard (the window's text input goes on), typed
// UTF-8 text, backspace, enter (submit) and escape (let go); a press anywhere else lets go too.
// The text is shown in a label child, its end kept in view, with a caret while typing.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Color.h"
#include "platform/ui/UiSelectable.h"

namespace eng {

class Registry;
class UiLabel;

class UiTextField : public UiSelectable {
  public:
    /// The label that shows the text (or the placeholder while empty).
    Ref<UiLabel> label;
    /// Shown, in placeholderColor, while the text is empty.
    std::string placeholder;
    Color textColor{0.137f, 0.161f, 0.275f, 1.0f};          // #232946
    Color placeholderColor{0.137f, 0.161f, 0.275f, 0.45f};  // #23294673
    /// The most characters (code points) the field holds; typing past it is dropped.
    int maxLength = 240;

    const std::string& text() const { return text_; }
    /// Replaces the text as typing would leave it: cleaned and cut to maxLength.
    void setText(const std::string& t);
    bool focused() const { return focused_; }
    /// Takes the keyboard (as a press on the field does).
    void focus();
    /// Lets go of the keyboard; the text stays.
    void blur();

    /// Called with the text when enter is pressed while typing.
    void addSubmitListener(std::function<void(const std::string&)> fn) {
        submit_.push_back(std::move(fn));
    }
    /// Called when escape lets go of the field.
    void addCancelListener(std::function<void()> fn) { cancel_.push_back(std::move(fn)); }

    /// Valid UTF-8 of `raw` without control characters; invalid bytes are dropped.
    static std::string cleanText(std::string_view raw);
    /// The number of code points of valid UTF-8 text.
    static std::size_t length(std::string_view utf8);
    /// What the label shows for `text` in a box `widthEm` font sizes wide: the text, or its end
    /// after "…" when it is too long (widths estimated per character: CJK whole, Latin about half).
    static std::string visibleEnd(const std::string& text, float widthEm);

    void onPointerPress(glm::vec2 world) override;
    void onStart() override;
    void onFrame() override;
    void onDisable() override;

  private:
    void show();
    std::string text_;
    bool focused_ = false;
    std::int64_t focusFrame_ = -1;  // the frame it took the keyboard in
    std::vector<std::function<void(const std::string&)>> submit_;
    std::vector<std::function<void()>> cancel_;
};

}  // namespace eng
