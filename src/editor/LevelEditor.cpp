/*
 * Turns pointer and key input into edits of one LevelDoc and keeps the scene objects for the
 * pieces, hints and handles in step with it. Each frame onFrame passes pointer events to press,
 * dragTo and release; a dragged piece is worked on as a copy and reaches the document on release.
 * Document edits keep one order: remember() takes an undo snapshot, the document is altered, then
 * changed() saves the draft and rebuilds the views. A level check runs alongside, polled per
 * frame, and its result becomes a mark on the saved level.
 */
#include "editor/LevelEditor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "editor/LevelCheck.h"
#include "editor/PlayCopy.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/Registry.h"
#include "platform/render/WorldVisuals.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/PointerQuery.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"

namespace {

// Grab radius in world units, wider than the drawn handles (a ring of radius 0.14, a square of
// half side 0.12), so a near miss still takes hold.
constexpr float kHandleRadius = 0.28f;
// Larger than kHandleRadius, so a press on the middle of the piece's top edge is not taken for the
// rotate handle.
constexpr float kRotateHandleGap = 0.45f;
constexpr float kFieldTop = 1.75f;                                // the bars cover the screen above
const eng::Color kSelectionColour{0.961f, 0.510f, 0.682f, 1.0f};  // #F582AE
const eng::Color kHintColour{0.961f, 0.510f, 0.682f, 0.7f};

// Counterclockwise for positive degrees: (0, 1) turned by 90 gives (-1, 0). A negative piece
// rotation takes a world offset into the piece's own axes, which the scale drag relies on.
glm::vec2 turn(glm::vec2 v, float degrees) {
    const float a = glm::radians(degrees);
    const float c = std::cos(a), s = std::sin(a);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// Pieces stay on the visible field below the bars, where they can be picked again.
glm::vec2 onField(glm::vec2 p) {
    // A point at (3.4, 2.0) comes back as (2.8, 1.75).
    return glm::clamp(p, glm::vec2(-2.8f, -5.0f), glm::vec2(2.8f, kFieldTop));
}

// Reuses the object's line if it has one, so it can be called on every redraw without piling up
// components. Points are world coordinates, whatever object carries the line.
eng::PolylineView& lineOn(eng::Object& o, eng::Color colour, float width, int order) {
    auto* line = o.get<eng::PolylineView>();
    if (!line) line = &o.add<eng::PolylineView>();
    line->useWorldSpace = true;
    line->widthStart = line->widthEnd = width;
    line->colorStart = line->colorEnd = colour;
    line->sortingOrder = order;
    return *line;
}

// Sets the count before the points, so leftovers of a longer earlier line are dropped; an empty
// list leaves nothing drawn.
void setPoints(eng::PolylineView& line, const std::vector<glm::vec2>& pts) {
    line.setPointCount(static_cast<int>(pts.size()));
    for (std::size_t i = 0; i < pts.size(); ++i)
        line.setPoint(static_cast<int>(i), glm::vec3(pts[i], 0.0f));
}

// Returns sides + 1 points, the last repeating the first to close the outline: 16 sides give 17
// points.
std::vector<glm::vec2> ring(glm::vec2 centre, float radius, int sides) {
    std::vector<glm::vec2> pts;
    for (int i = 0; i <= sides; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
        pts.push_back(centre + radius * glm::vec2(std::cos(a), std::sin(a)));
    }
    return pts;
}

// A piece as the editor shows it: moving pieces hold still while edited.
nlohmann::json viewEntry(nlohmann::json entry) {
    // The entry is a by-value copy, so the switch-off stays in the view and never reaches the
    // document. Extras come through here too and may have no components array, hence the checks.
    if (entry.contains("components") && entry["components"].is_array())
        for (auto& c : entry["components"])
            if (c.is_object() && c.value("type", "") == "TrignometricMovement")
                c["enabled"] = false;
    return entry;
}

// Shared by the interim status and the final text, so the hint's outcome reads the same in both.
// Stars are mentioned only for a win.
std::string hintVerdict(const CheckResult& r) {
    return r.hintWon ? "提示线可以过关：" + std::to_string(r.stars) + " 星" : "提示线没有过关";
}

// Does nothing when the path finds no object or the object has no label.
void setLabel(eng::Engine& e, const char* path, const std::string& text) {
    if (eng::Object* o = e.find(path))
        if (auto* l = o->get<eng::UiLabel>()) l->setText(text);
}

}  // namespace

// Defaulted here, where LevelCheck.h is included, because a std::unique_ptr can only destroy a
// complete type.
LevelEditor::LevelEditor() = default;
LevelEditor::~LevelEditor() = default;

// The store comes first, since the draft and the fresh name are read from it; the overlay objects
// must exist before rebuild() draws the selection on them.
void LevelEditor::onStart() {
    store_ = std::make_unique<LevelStore>(engine().dataDir());
    if (checkExecutable.empty()) checkExecutable = LevelCheck::selfExecutable();
    pieces_ = engine().find("Pieces");
    if (!pieces_) pieces_ = &engine().createObject("Pieces");
    overlay_ = &engine().createObject("EditorOverlay");
    // showSelection and the hint drag look these children up by name, so a renamed one has to be
    // renamed there as well.
    for (const char* name : {"Frame", "RotateHandle", "ScaleHandle", "HintDraft"})
        engine().createObject(name, overlay_.get());
    // Faint lines every two grid steps over the play field, shown while the grid is on.
    eng::Object& grid = engine().createObject("Grid", overlay_.get());
    const eng::Color faint{0.137f, 0.161f, 0.275f, 0.08f};
    // The slack in the bound keeps the last line when repeated float additions land just above
    // 2.5. Order -50 puts the grid behind the hint and selection lines.
    for (float x = -2.5f; x <= 2.51f; x += 2.0f * kGridStep)
        setPoints(lineOn(engine().createObject("V", &grid), faint, 0.012f, -50),
                  {{x, -4.8f}, {x, kFieldTop}});
    for (float y = -4.5f; y <= kFieldTop + 0.01f; y += 2.0f * kGridStep)
        setPoints(lineOn(engine().createObject("H", &grid), faint, 0.012f, -50),
                  {{-2.8f, y}, {2.8f, y}});
    // With no draft on disk doc_ stays empty and the editor opens on a blank level.
    try {
        if (std::optional<LevelDoc> draft = store_->loadDraft()) doc_ = std::move(*draft);
    } catch (const eng::DataError& e) {
        // Kept aside, not overwritten by the next change.
        std::error_code ec;
        // The error_code form of rename reports failure without throwing, so startup carries on
        // either way.
        std::filesystem::rename(store_->draftPath(), store_->draftPath().string() + ".broken", ec);
        engine().log().error(std::string("editor draft not read: ") + e.what());
        setStatus(std::string("草稿无法读取，已另存"));
    }
    // Covers both a blank level and a draft without a name; saving and checking find the level's
    // file by this name.
    if (doc_.name.empty()) doc_.name = store_->freshName();
    rebuild();
}

void LevelEditor::onFrame() {
    const eng::Input& in = engine().input();
    const glm::vec2 screen = in.pointerPosition();
    const glm::vec3 w = eng::pointerWorldPoint(engine());
    const glm::vec2 world{w.x, w.y};
    // A release and a new press in one frame: the release came first when the pointer is held.
    const bool releaseFirst = in.pointerUp() && in.pointerHeld();
    // Must run before the press below, which resets drag_ and would throw away the drag that is
    // just ending.
    if (releaseFirst) release(screen, world);
    if (in.pointerDown()) {
        // A quick drag may reach the frame with its first moves: the press is where it began,
        // and the moves carry the drag on at once.
        const glm::vec2 at = in.pointerPressPosition();
        const glm::vec3 atWorld = eng::screenWorldPoint(engine(), at);
        press(at, {atWorld.x, atWorld.y});
        if (at != screen && drag_ != Drag::None) dragTo(world);
    }
    // The press frame is left out because its movement was already handled above.
    if (in.pointerHeld() && !in.pointerDown() && drag_ != Drag::None) dragTo(world);
    // Also serves a press and release within one frame: the pointer is then no longer held, so the
    // press above has run and this completes the click.
    if (in.pointerUp() && !releaseFirst) release(screen, world);

    // While a text field holds the keyboard, the keys are its own.
    const bool keys = !in.textInput();
    if (keys && (in.keyDown(eng::Key::Delete) || in.keyDown(eng::Key::Backspace))) DeleteSelected();
    if (keys && in.keyDown(eng::Key::Escape)) {
        hintMode_ = false;
        select(-1);
    }

    // update() returning false means the check is over. Until then the hint's outcome is announced
    // once at most, guarded by hintShown_, and only when a solver run is still to come.
    if (check_) {
        if (!check_->update()) {
            finishCheck();
        } else if (checkWithSolver_ && !hintShown_ && check_->result().played) {
            // The solver takes its time: say what the hint did meanwhile.
            hintShown_ = true;
            setStatus(hintVerdict(check_->result()) + "，解题中…");
        }
    }
    // With no check running the bar is set back to empty.
    if (eng::Object* bar = engine().find("/Canvas/Progress/Fill"))
        if (auto* fill = bar->get<eng::UiImage>())
            fill->setFillAmount(check_ ? check_->progress() : 0.0f);
}

bool LevelEditor::overUi(glm::vec2 screen) {
    return !eng::UiEvents::of(engine()).raycast(screen).empty();
}

// The offset is built in the piece's own axes and then turned, so the handle circles with the
// piece. With half height 0.5 and rotation 90 it sits at (-0.95, 0) from the centre.
glm::vec2 LevelEditor::rotateHandle(const Piece& p) const {
    return p.position + turn({0.0f, pieceHalfExtents(p).y + kRotateHandleGap}, p.rotation);
}

// The piece's +x +y corner, exactly on the outline, while the drawn frame lies 0.05 further out.
glm::vec2 LevelEditor::scaleHandle(const Piece& p) const {
    return p.position + turn(pieceHalfExtents(p), p.rotation);
}

// Decides what the coming drag means, in order of precedence: UI, hint drawing, handles of the
// selected piece, then pieces. A press on empty field clears the selection.
void LevelEditor::press(glm::vec2 screen, glm::vec2 world) {
    drag_ = Drag::None;
    dragChanged_ = false;
    const auto hits = eng::UiEvents::of(engine()).raycast(screen);
    if (!hits.empty()) {
        eng::Object& o = hits.front().element->object();
        eng::Object* parent = o.parent();
        // A child of "Palette" carries the piece key as its object name. Any UI hit ends the press
        // here, so pieces under the bars are not picked and the selection stays.
        if (parent && parent->name() == "Palette")
            if (auto kind = pieceKindFromKey(o.name())) {
                drag_ = Drag::Palette;
                paletteKind_ = *kind;
            }
        return;
    }
    if (hintMode_) {
        drag_ = Drag::Hint;
        // The stroke starts with the press point, so stroke_.back() is valid in dragTo and
        // release.
        stroke_ = {world};
        return;
    }
    // Handles go before pieces, as a handle may overlap a neighbouring piece and would otherwise
    // select it.
    if (const Piece* p = selectedPiece()) {
        if (glm::distance(world, rotateHandle(*p)) <= kHandleRadius) {
            drag_ = Drag::Rotate;
        } else if (pieceScales(p->kind) && glm::distance(world, scaleHandle(*p)) <= kHandleRadius) {
            drag_ = Drag::Scale;
        }
        if (drag_ != Drag::None) {
            // The drag works on this copy; the document keeps the old state so that remember() can
            // still snapshot it on release.
            dragPiece_ = *p;
            return;
        }
    }
    // Searches from the back, so where pieces overlap the one latest in the list is picked.
    for (int i = static_cast<int>(doc_.pieces.size()) - 1; i >= 0; --i) {
        if (!pieceContains(doc_.pieces[static_cast<std::size_t>(i)], world)) continue;
        select(i);
        drag_ = Drag::Move;
        dragPiece_ = doc_.pieces[static_cast<std::size_t>(i)];
        // Keeps the grabbed spot under the pointer instead of jumping to the centre. A piece at
        // (1, 1) grabbed at (1.2, 0.9) has offset (-0.2, 0.1); moving the pointer to (2, 0) asks
        // for (1.8, 0.1).
        grabOffset_ = dragPiece_->position - world;
        return;
    }
    select(-1);
}

void LevelEditor::dragTo(glm::vec2 world) {
    switch (drag_) {
        case Drag::Palette: {
            // Over the UI the ghost is left where it was.
            if (overUi(engine().input().pointerPosition())) break;
            // Same clamp and snap as in release, so the piece lands where the ghost shows it.
            Piece p =
                makePiece(paletteKind_, grid_ ? snapTo(onField(world), kGridStep) : onField(world));
            dragPiece_ = p;
            showTransient(p);
            break;
        }
        case Drag::Move: {
            const glm::vec2 to = onField(world + grabOffset_);
            dragPiece_->position = grid_ ? snapTo(to, kGridStep) : to;
            break;
        }
        case Drag::Rotate: {
            const glm::vec2 d = world - dragPiece_->position;
            // This close to the centre a tiny movement would swing the angle wildly, so the
            // rotation is kept.
            if (glm::length(d) < 0.05f) break;
            // The handle stands above an unturned piece, so a pointer straight up (atan2 gives 90)
            // must mean rotation 0.
            float a = glm::degrees(std::atan2(d.y, d.x)) - 90.0f;
            if (grid_) a = std::round(a / kAngleStep) * kAngleStep;
            // Wraps into [-180, 180). Adding 540 first keeps fmod's input positive: -225 becomes
            // 315, then 135; 180 would become -180.
            a = std::fmod(a + 540.0f, 360.0f) - 180.0f;
            dragPiece_->rotation = a;
            break;
        }
        case Drag::Scale: {
            // The pointer offset is turned back into the piece's axes, then doubled because the
            // handle is half a size from the centre. An offset of (-0.6, 0.4) gives (1.2, 0.8);
            // abs keeps the size positive when the pointer crosses the centre.
            glm::vec2 local =
                glm::abs(turn(world - dragPiece_->position, -dragPiece_->rotation)) * 2.0f;
            if (grid_) local = snapTo(local, kGridStep / 2.0f);
            // Clamped after snapping, so a size that snaps to zero still ends as 0.1.
            local = glm::clamp(local, glm::vec2(0.1f), glm::vec2(6.0f));
            // Stars stay uniform and the larger axis wins: (1.2, 0.8) becomes (1.2, 1.2).
            if (dragPiece_->kind == PieceKind::Star) local = glm::vec2(std::max(local.x, local.y));
            dragPiece_->size = local;
            break;
        }
        case Drag::Hint:
            // Points closer than kHintSpacing to the last one are skipped, which keeps the stroke
            // short; release adds the end point.
            if (glm::distance(world, stroke_.back()) >= kHintSpacing) stroke_.push_back(world);
            if (eng::Object* d = overlay_ ? overlay_->findChild("HintDraft") : nullptr)
                setPoints(lineOn(*d, kHintColour, 0.09f, 40), stroke_);
            return;
        case Drag::None:
            return;
    }
    // dragChanged_ is raised at the first real difference and then stays up, so a press without
    // movement leaves no undo step, while a piece dragged away and back is still committed and its
    // view rebuilt.
    if (drag_ != Drag::Palette && dragPiece_ && selected_ >= 0 &&
        !(*dragPiece_ == doc_.pieces[static_cast<std::size_t>(selected_)])) {
        dragChanged_ = true;
        showTransient(*dragPiece_);
    }
}

void LevelEditor::release(glm::vec2 screen, glm::vec2 world) {
    // Clears the state at once while the local copy tells which drag ended.
    const Drag drag = std::exchange(drag_, Drag::None);
    // The ghost lives under the same root as the real pieces and goes before the document is
    // rebuilt into views.
    if (ghost_) engine().destroyNow(*ghost_);
    ghost_.reset();
    switch (drag) {
        case Drag::Palette:
            // Over the UI the button's own click places it (or nothing, off the button).
            if (overUi(screen)) break;
            remember();
            doc_.pieces.push_back(makePiece(
                paletteKind_, grid_ ? snapTo(onField(world), kGridStep) : onField(world)));
            // Selected before changed(), whose rebuild draws the frame around the new piece.
            selected_ = static_cast<int>(doc_.pieces.size()) - 1;
            setStatus("已放置：" + std::string(pieceLabel(paletteKind_)));
            changed();
            break;
        case Drag::Move:
        case Drag::Rotate:
        case Drag::Scale:
            // Escape or Delete can clear the selection during a drag, so the index is tested again
            // before use.
            if (dragChanged_ && dragPiece_ && selected_ >= 0) {
                dragTo(world);
                remember();
                doc_.pieces[static_cast<std::size_t>(selected_)] = *dragPiece_;
                changed();
            }
            break;
        case Drag::Hint:
            // Adds the true end of the stroke unless it practically coincides with the last point.
            if (glm::distance(world, stroke_.back()) > 0.02f) stroke_.push_back(world);
            if (eng::Object* d = overlay_ ? overlay_->findChild("HintDraft") : nullptr)
                setPoints(lineOn(*d, kHintColour, 0.09f, 40), {});
            // A mere click leaves a single point, which makes neither a hint nor an undo step. A
            // real stroke is redrawn from the document by changed(), the draft line having just
            // been emptied.
            if (stroke_.size() >= 2) {
                remember();
                doc_.hints.push_back(stroke_);
                setStatus("提示线已画好");
                changed();
            }
            stroke_.clear();
            break;
        case Drag::None:
            break;
    }
    dragPiece_.reset();
    dragChanged_ = false;
}

// Call before touching doc_, since it stores the whole document as it stands. Beyond kUndoDepth
// the oldest snapshot is dropped, and redo is emptied because its documents no longer follow from
// the new edit.
void LevelEditor::remember() {
    undo_.push_back(doc_);
    if (undo_.size() > kUndoDepth) undo_.erase(undo_.begin());
    redo_.clear();
}

// Call after every document edit. Undo or redo may leave fewer pieces, so an index past the end is
// dropped first. A draft that cannot be saved is reported, but the edit stands and is shown.
void LevelEditor::changed() {
    if (selected_ >= static_cast<int>(doc_.pieces.size())) selected_ = -1;
    try {
        store_->saveDraft(doc_);
    } catch (const std::exception& e) {
        engine().log().error(std::string("editor draft not saved: ") + e.what());
        setStatus("草稿无法保存");
    }
    rebuild();
}

// Selection is not part of the document, so there is no snapshot, draft or rebuild here.
void LevelEditor::select(int index) {
    selected_ = index;
    showSelection();
    updateLabels();
}

// Null when nothing valid is selected. The pointer goes into doc_.pieces and must not be kept
// across an insertion, erasure or undo.
Piece* LevelEditor::selectedPiece() {
    if (selected_ < 0 || selected_ >= static_cast<int>(doc_.pieces.size())) return nullptr;
    return &doc_.pieces[static_cast<std::size_t>(selected_)];
}

// Throws away all views and builds them anew from the document, so no edit has to patch the scene
// itself.
void LevelEditor::rebuild() {
    eng::Object* root = pieces_.get();
    if (!root) return;
    for (auto& v : views_)
        if (v) engine().destroyNow(*v);
    views_.clear();
    // views_ tracks only pieces; this clears the rest, such as hints and extras. The loop relies
    // on destroyNow detaching the child immediately.
    while (root->childCount() > 0)
        engine().destroyNow(root->child(root->childCount() - 1));
    // An entry that fails to build is logged and yields null, so one bad entry does not stop the
    // others from showing.
    auto build = [&](const nlohmann::json& entry) -> eng::Object* {
        try {
            eng::Object& o = engine().scenes().buildHeld(viewEntry(entry), root, "editor");
            engine().activate(o);
            return &o;
        } catch (const std::exception& e) {
            engine().log().error(std::string("editor: a piece cannot be shown: ") + e.what());
            return nullptr;
        }
    };
    // A slot is added even for a failed piece, keeping views_[i] matched to doc_.pieces[i], which
    // showTransient depends on.
    for (std::size_t i = 0; i < doc_.pieces.size(); ++i)
        views_.emplace_back(build(pieceEntry(doc_.pieces[i], static_cast<int>(i) + 1)));
    for (const nlohmann::json& e : doc_.extras)
        build(e);
    for (const auto& stroke : doc_.hints) {
        eng::Object& h = engine().createObject("Hint", root);
        setPoints(lineOn(h, kHintColour, 0.09f, 30), stroke);
    }
    showSelection();
    updateLabels();
}

// Replaces just one view during a drag instead of rebuilding everything. It reads drag_ to choose
// between the palette ghost and the selected piece's slot, so drag_ must still be set.
void LevelEditor::showTransient(const Piece& p) {
    eng::Object* root = pieces_.get();
    if (!root) return;
    const bool isGhost = drag_ == Drag::Palette;
    eng::Ref<eng::Object>* slot =
        isGhost ? &ghost_
                : (selected_ >= 0 && selected_ < static_cast<int>(views_.size())
                       ? &views_[static_cast<std::size_t>(selected_)]
                       : nullptr);
    if (!slot) return;
    if (*slot) engine().destroyNow(**slot);
    try {
        eng::Object& o = engine().scenes().buildHeld(viewEntry(pieceEntry(p, 0)), root, "editor");
        engine().activate(o);
        *slot = &o;
    } catch (const std::exception& e) {
        engine().log().error(std::string("editor: a piece cannot be shown: ") + e.what());
    }
    if (!isGhost) {
        // showSelection reads the document, so the dragged state is put in briefly and taken out
        // again. Without the restore, the snapshot taken on release would already hold the moved
        // piece.
        const Piece keep = doc_.pieces[static_cast<std::size_t>(selected_)];
        doc_.pieces[static_cast<std::size_t>(selected_)] = p;  // the frame follows the drag
        showSelection();
        doc_.pieces[static_cast<std::size_t>(selected_)] = keep;
    }
}

void LevelEditor::showSelection() {
    eng::Object* overlay = overlay_.get();
    if (!overlay) return;
    const Piece* p = selectedPiece();
    eng::Object* frame = overlay->findChild("Frame");
    eng::Object* rot = overlay->findChild("RotateHandle");
    eng::Object* scale = overlay->findChild("ScaleHandle");
    if (!frame || !rot || !scale) return;
    auto& frameLine = lineOn(*frame, kSelectionColour, 0.04f, 40);
    auto& rotLine = lineOn(*rot, kSelectionColour, 0.06f, 41);
    auto& scaleLine = lineOn(*scale, kSelectionColour, 0.06f, 41);
    // Without a selection the lines are emptied rather than destroyed, ready for the next one.
    if (!p) {
        for (auto* l : {&frameLine, &rotLine, &scaleLine})
            l->setPointCount(0);
        return;
    }
    const glm::vec2 h = pieceHalfExtents(*p) + glm::vec2(0.05f);
    std::vector<glm::vec2> box;
    // Five corners, the first repeated, to close the frame.
    for (glm::vec2 c : {glm::vec2(-h.x, -h.y), glm::vec2(h.x, -h.y), glm::vec2(h.x, h.y),
                        glm::vec2(-h.x, h.y), glm::vec2(-h.x, -h.y)})
        box.push_back(p->position + turn(c, p->rotation));
    setPoints(frameLine, box);
    setPoints(rotLine, ring(rotateHandle(*p), 0.14f, 16));
    if (pieceScales(p->kind)) {
        const glm::vec2 c = scaleHandle(*p);
        setPoints(scaleLine, {c + glm::vec2(-0.12f, -0.12f), c + glm::vec2(0.12f, -0.12f),
                              c + glm::vec2(0.12f, 0.12f), c + glm::vec2(-0.12f, 0.12f),
                              c + glm::vec2(-0.12f, -0.12f)});
    } else {
        scaleLine.setPointCount(0);
    }
}

// Derives the texts and the visibility of grid and motion bar from the current state, so it can be
// called after any change. Comparing with activeSelf avoids needless switching.
void LevelEditor::updateLabels() {
    eng::Engine& e = engine();
    if (eng::Object* overlay = overlay_.get())
        if (eng::Object* grid = overlay->findChild("Grid"); grid && grid->activeSelf() != grid_)
            grid->setActive(grid_);
    setLabel(e, "/Canvas/TopBar/Grid/Text", grid_ ? "网格开" : "网格关");
    setLabel(e, "/Canvas/TopBar/Hint/Text", hintMode_ ? "完成" : "提示线");
    setLabel(e, "/Canvas/Name", doc_.name);
    const Piece* p = selectedPiece();
    const bool mover = p && p->kind == PieceKind::Mover;
    // The motion bar is found inactive too: it is a root's child, looked up by walking.
    for (eng::Object* r : e.roots()) {
        if (r->name() != "Canvas") continue;
        if (eng::Object* bar = r->findChild("MotionBar")) {
            // Switched on before its text is set below, because setLabel finds the label by path.
            if (bar->activeSelf() != mover) bar->setActive(mover);
            if (mover) {
                // Circular is tested first, since a circling piece also has a nonzero y distance
                // and would read as up-down.
                const char* axis = p->motionCircular             ? "绕圈"
                                   : p->motionDistance.y != 0.0f ? "上下"
                                                                 : "左右";
                char info[96];
                std::snprintf(
                    info, sizeof info, "%s 幅度 %.2f 速度 %.2f", axis,
                    std::max(std::abs(p->motionDistance.x), std::abs(p->motionDistance.y)),
                    p->motionFrequency);
                setLabel(e, "/Canvas/MotionBar/Info", info);
            }
        }
    }
    setLabel(e, "/Canvas/Status", status_);
}

// The text is kept in status_ because updateLabels writes it again after each rebuild.
void LevelEditor::setStatus(std::string text) {
    status_ = std::move(text);
    setLabel(engine(), "/Canvas/Status", status_);
}

// Places at the fixed kDropPoint, without a pointer position. An unknown key is refused before
// remember(), so it leaves no undo step.
void LevelEditor::Place(const std::string& key) {
    auto kind = pieceKindFromKey(key);
    if (!kind) {
        engine().log().error("LevelEditor.Place: no piece \"" + key + "\"");
        return;
    }
    remember();
    doc_.pieces.push_back(makePiece(*kind, kDropPoint));
    selected_ = static_cast<int>(doc_.pieces.size()) - 1;
    setStatus("已放置：" + std::string(pieceLabel(*kind)));
    changed();
}

// Moves documents between the stacks and avoids remember(), which would empty redo. With undo [A,
// B] and document C, the result is undo [A], document B, redo [C].
void LevelEditor::Undo() {
    if (undo_.empty()) return;
    redo_.push_back(std::move(doc_));
    doc_ = std::move(undo_.back());
    undo_.pop_back();
    setStatus("已撤销");
    changed();
}

void LevelEditor::Redo() {
    if (redo_.empty()) return;
    undo_.push_back(std::move(doc_));
    doc_ = std::move(redo_.back());
    redo_.pop_back();
    setStatus("已重做");
    changed();
}

// Affects later drags only; pieces already placed are not snapped.
void LevelEditor::ToggleGrid() {
    grid_ = !grid_;
    updateLabels();
}

void LevelEditor::ToggleHint() {
    hintMode_ = !hintMode_;
    // In hint mode every press on the field draws, so a selection's handles could not be used.
    if (hintMode_) select(-1);
    setStatus(hintMode_ ? "在场地上画出能过关的一笔" : "");
    updateLabels();
}

void LevelEditor::ClearHint() {
    if (doc_.hints.empty()) return;
    remember();
    doc_.hints.clear();
    changed();
}

void LevelEditor::DeleteSelected() {
    if (!selectedPiece()) return;
    remember();
    doc_.pieces.erase(doc_.pieces.begin() + selected_);
    selected_ = -1;
    setStatus("已删除");
    changed();
}

// The snapshot comes first, so Undo brings the previous level back.
void LevelEditor::New() {
    remember();
    doc_ = LevelDoc{};
    doc_.name = store_->freshName();
    selected_ = -1;
    setStatus("新关卡");
    changed();
}

// Writes the level file and then the draft; false means one of them failed, and callers then start
// no check.
bool LevelEditor::saveLevel() {
    try {
        store_->save(doc_);
        store_->saveDraft(doc_);
    } catch (const std::exception& e) {
        engine().log().error(std::string("editor: level not saved: ") + e.what());
        setStatus("保存失败");
        return false;
    }
    updateLabels();
    setStatus("已保存：" + doc_.name);
    return true;
}

void LevelEditor::Save() {
    // A saved level is checked at once, so the list can mark one that cannot be won; a check of
    // the file as it was before is dropped.
    if (!saveLevel()) return;
    check_.reset();
    startCheck(false);
}
// The draft is written first because onStart reads it back when the editor scene starts again. The
// level is played from a file of its own, leaving the saved level untouched.
void LevelEditor::PlayTest() {
    const std::filesystem::path file = store_->dir() / ".play.json";
    try {
        store_->saveDraft(doc_);
        writeFileAtomically(file, playScene(doc_, "Editor", "返回编辑").dump(1) + "\n");
    } catch (const std::exception& e) {
        engine().log().error(std::string("editor: cannot start the play test: ") + e.what());
        setStatus("无法试玩");
        return;
    }
    engine().scenes().loadFile(file);
}

// Saves first because the check reads the level from its file, not from doc_.
void LevelEditor::Check() {
    if (!saveLevel()) return;
    check_.reset();
    startCheck(true);
}

void LevelEditor::startCheck(bool withSolver) {
    // A level without a glass or a tap is marked right away and no check is started. The
    // comparison needs levelProblem's exact wording; other text is reported as a missing tap.
    if (std::string problem = levelProblem(doc_); !problem.empty()) {
        setStatus(problem == "the level has no glass" ? "无法过关：还没有杯子"
                                                      : "无法过关：还没有水龙头");
        LevelMark m;
        m.state = LevelMark::State::Unwinnable;
        m.detail = problem;
        if (store_->exists(doc_.name)) store_->setMark(doc_.name, m);
        return;
    }
    // Remembered apart from doc_, which New or Undo may swap for another level while the check
    // runs.
    checkedName_ = doc_.name;
    checkWithSolver_ = withSolver;
    hintShown_ = false;
    check_ = std::make_unique<LevelCheck>(checkExecutable, store_->pathFor(doc_.name), withSolver);
    setStatus("检查中…");
}

void LevelEditor::finishCheck() {
    // Copied, since the next line destroys the check that holds it.
    const CheckResult r = check_->result();
    check_.reset();
    LevelMark m;
    const bool won = r.hintWon || r.solverWon;
    m.state = won ? LevelMark::State::Won : LevelMark::State::Unwinnable;
    m.stars = r.stars;
    m.difficulty = r.difficulty;
    m.detail = r.detail;
    try {
        // The level may have disappeared from the store during the check, in which case no mark is
        // written.
        if (store_->exists(checkedName_)) store_->setMark(checkedName_, m);
    } catch (const std::exception& e) {
        engine().log().error(std::string("editor: check result not kept: ") + e.what());
    }
    std::string text;
    if (r.hintWon)
        text = hintVerdict(r);
    else if (r.solverWon)
        text = "提示线没有过关，但有解法";
    else
        text = r.detail.find("FAILED") != std::string::npos || r.detail.empty() ? "无法过关"
                                                                                : "无法检查";
    if (!r.difficulty.empty()) text += "，难度 " + r.difficulty;
    if (checkWithSolver_ && !r.solverRan) text += "（解题器未运行）";
    setStatus(text);
}

// Takes a plain function pointer, so the lambdas passed in cannot capture anything. Without a
// selected mover it returns before remember(), leaving no undo step.
void LevelEditor::changeMotion(void (*edit)(Piece&)) {
    Piece* p = selectedPiece();
    if (!p || p->kind != PieceKind::Mover) return;
    remember();
    edit(doc_.pieces[static_cast<std::size_t>(selected_)]);
    changed();
}

void LevelEditor::MotionAxis() {
    // Left-right, then up-down, then round.
    changeMotion([](Piece& p) {
        // The larger amplitude carries over to the next mode, at least 0.25. Starting from (1, 0),
        // the steps give (0, 1), then circular (1, 1), then (1, 0) again.
        const float a =
            std::max({std::abs(p.motionDistance.x), std::abs(p.motionDistance.y), 0.25f});
        if (p.motionCircular) {
            p.motionCircular = false;
            p.motionDistance = {a, 0.0f};
        } else if (p.motionDistance.y == 0.0f) {
            p.motionDistance = {0.0f, a};
        } else {
            p.motionCircular = true;
            p.motionDistance = {a, a};
        }
    });
}

void LevelEditor::MotionWider() {
    changeMotion([](Piece& p) {
        // An axis at zero stays at zero, so widening keeps the direction: (1, 0) becomes (1.25,
        // 0). The cap turns 2.9 into 3.
        auto grow = [](float v) { return v == 0.0f ? 0.0f : std::min(v + 0.25f, 3.0f); };
        p.motionDistance = {grow(p.motionDistance.x), grow(p.motionDistance.y)};
    });
}

void LevelEditor::MotionNarrower() {
    changeMotion([](Piece& p) {
        // Stops at 0.25, as reaching zero would lose the axis for good: 0.4 becomes 0.25 and stays
        // there.
        auto shrink = [](float v) { return v == 0.0f ? 0.0f : std::max(v - 0.25f, 0.25f); };
        p.motionDistance = {shrink(p.motionDistance.x), shrink(p.motionDistance.y)};
    });
}

void LevelEditor::MotionFaster() {
    changeMotion([](Piece& p) { p.motionFrequency = std::min(p.motionFrequency + 0.25f, 4.0f); });
}

void LevelEditor::MotionSlower() {
    // The floor of 0.25 keeps the piece moving; zero would stop it.
    changeMotion([](Piece& p) { p.motionFrequency = std::max(p.motionFrequency - 0.25f, 0.25f); });
}

// The strings are the names the methods are reached by through the registry, separate from the C++
// names, so changing one does not change the other.
void registerLevelEditor(eng::Registry& registry) {
    registry.add<LevelEditor>("LevelEditor")
        .method("Place", &LevelEditor::Place)
        .method("Undo", &LevelEditor::Undo)
        .method("Redo", &LevelEditor::Redo)
        .method("ToggleGrid", &LevelEditor::ToggleGrid)
        .method("ToggleHint", &LevelEditor::ToggleHint)
        .method("ClearHint", &LevelEditor::ClearHint)
        .method("DeleteSelected", &LevelEditor::DeleteSelected)
        .method("New", &LevelEditor::New)
        .method("Save", &LevelEditor::Save)
        .method("PlayTest", &LevelEditor::PlayTest)
        .method("Check", &LevelEditor::Check)
        .method("MotionAxis", &LevelEditor::MotionAxis)
        .method("MotionWider", &LevelEditor::MotionWider)
        .method("MotionNarrower", &LevelEditor::MotionNarrower)
        .method("MotionFaster", &LevelEditor::MotionFaster)
        .method("MotionSlower", &LevelEditor::MotionSlower);
}
