/*
 * Chooses the orthographic size and background scale for the screen from a table keyed by
 * height-to-width ratio, and refreshes the hint counter at start. The ratio is rounded to
 * hundredths first, so that it can be matched exactly against the table. PlayFieldFit calls the
 * fitting again after a resize, so it has to work from any earlier camera size.
 */
#include "progress/CameraController.h"

#include <array>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneLoader.h"
#include "progress/HintManager.h"

namespace {

struct Fit {
    float ratio, size, bgX, bgY;
};

// Portrait shapes only: a landscape screen or an unlisted shape keeps size 5 and the scene's
// background scale.
constexpr std::array<Fit, 10> kFits{{
    {1.25f, 4.75f, 1.35f, 1.0f},
    {1.33f, 4.75f, 1.28f, 1.0f},
    {1.5f, 4.75f, 1.15f, 1.0f},
    {1.6f, 5.0f, 1.15f, 1.0f},
    {1.67f, 5.35f, 1.15f, 1.1f},
    {1.78f, 5.3f, 1.15f, 1.1f},
    {2.0f, 6.0f, 1.1f, 1.22f},
    {2.06f, 6.0f, 1.1f, 1.2f},
    {2.11f, 6.35f, 1.15f, 1.3f},
    {2.17f, 6.35f, 1.15f, 1.3f},
}};

constexpr float kDefaultSize = 5.0f;

}  // namespace

void CameraController::onStart() {
    if (engine().scenes().activeName() != "LevelMenu") {
        // References are rebound before the text is written, since the label and icon belong to
        // the scene just opened.
        if (HintManager* hints = HintManager::instance.get()) {
            hints->GetReference();
            hints->UpdateHintText();
        } else {
            engine().log().error(
                "CameraController: no hint manager; the hint counter is not shown");
        }
    }
    SetAspectRatioGameScene();
}

float CameraController::RoundedRatio(int width, int height) {
    const float r = static_cast<float>(height) / static_cast<float>(width);
    // nearbyint rounds halves to even in the default rounding mode.
    const double hundredths = std::nearbyint(static_cast<double>(r) * 100.0);
    // 1080 x 1920 gives 1.777…, then 178, then 1.78, the same float as the table's 1.78f, which
    // makes the plain comparison in the lookup reliable.
    return static_cast<float>(hundredths / 100.0);
}

void CameraController::SetAspectRatioGameScene() {
    eng::Object& self = object();
    Bg = self.childCount() > 0 ? &self.child(0) : nullptr;
    eng::Camera* camera = self.get<eng::Camera>();
    if (!camera) {
        engine().log().error("CameraController: no camera on " + self.path());
        return;
    }
    const eng::Screen& screen = engine().screen();
    // Set before the lookup, so an unmatched ratio does not keep the size of an earlier fit.
    camera->orthographicSize = kDefaultSize;
    // Also keeps a zero width out of the division in RoundedRatio.
    if (screen.width <= 0 || screen.height <= 0) return;
    const float r = RoundedRatio(screen.width, screen.height);
    for (const Fit& fit : kFits) {
        if (r != fit.ratio) continue;
        camera->orthographicSize = fit.size;
        if (eng::Object* bg = Bg.get()) bg->setLocalScale({fit.bgX, fit.bgY, 1.0f});
        return;
    }
}

void registerCameraController(eng::Registry& registry) {
    registry.add<CameraController>("CameraController")
        .field("Bg", &CameraController::Bg)
        .method("SetAspectRatioGameScene", &CameraController::SetAspectRatioGameScene);
}
