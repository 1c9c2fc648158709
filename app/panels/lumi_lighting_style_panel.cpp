#include "app/panels/lumi_lighting_style_panel.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/controls/lumi_timeline_controls.h"
#include "app/panels/swatch_panel_commands.h"
#include "project/libraries/lumi_lighting_style.h"
#include "project/libraries/style_managers.h"
#include "project/lumi_scene_manager.h"
#include "scene/scene.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"

namespace lumi_lighting_style_panel_detail {

using Row = SwatchPanelTraits::MenuRow;

constexpr Row kLightingMenu[] = {
    {204, LumiLightingStylePanel::kSaveItem},
    {205, LumiLightingStylePanel::kApplyItem},
    {0, vlMenu::kSeparatorId},
    {206, LumiLightingStylePanel::kDuplicateItem},
    {208, LumiLightingStylePanel::kDeleteItem},
    {0, vlMenu::kSeparatorId},
    {213, LumiLightingStylePanel::kClearItem},
};

const SwatchPanelTraits kLightingTraits{
    kLightingStylePanel,
    "LumiLightingStylePanel",
    "Contains a bin of pre-made lighting set-ups.",
    "To apply a Lighting Style, double click an\ricon.\r\rLight Styles are entire lighting "
    "set-ups. They\rcontain several lights with their colors,\rintensities and "
    "directions.\r\rApplying a Lighting Style will replace all other\rlights in the scene.",
    "Commands which act on the selected\rLighting Style swatches.",
    3,
    LumiLightingStylePanel::kDeleteItem,
    0,
    0,
    SwatchBinLayout::kLightingRows,
    LumiLightingStylePanel::kFirstRowId,
    LumiLightingStylePanel::kIdsPerRow,
    LumiSwatchControl::kLightingStyle,
    100,
    95,
    203,
    kLightingMenu,
    static_cast<int>(std::size(kLightingMenu)),
};

// The kind promptRenameMember checks lighting style swatch files for.
constexpr int kLightingStyleKind = 4;

LumiLightingStyleManager* lightingStyles() {
    return styleManagers().lightingStyles;
}

}  // namespace lumi_lighting_style_panel_detail

using namespace lumi_lighting_style_panel_detail;

LumiLightingStylePanel::LumiLightingStylePanel(const vlRect& bounds, vlWindow* parent)
    : LumiSwatchPanel(bounds, parent, kLightingTraits) {
    finishConstruction();
}

LumiLightingStylePanel::~LumiLightingStylePanel() = default;

const SwatchPanelTraits& LumiLightingStylePanel::panelTraits() {
    return kLightingTraits;
}

LumiStyleManager* LumiLightingStylePanel::manager() const {
    return lightingStyles();
}

vlEditField* LumiLightingStylePanel::nameField(int k) const {
    return k >= 0 && k < static_cast<int>(names_.size()) ? names_[static_cast<size_t>(k)].get()
                                                         : nullptr;
}

vlEditField* LumiLightingStylePanel::descriptionField(int k) const {
    return k >= 0 && k < static_cast<int>(descriptions_.size())
               ? descriptions_[static_cast<size_t>(k)].get()
               : nullptr;
}

void LumiLightingStylePanel::deleteRecordExtras() {
    names_.clear();
    descriptions_.clear();
}

void LumiLightingStylePanel::placeRecordExtras(int k, LumiStyle& record, int top, int left,
                                               bool rebuild, bool inView) {
    const size_t i = static_cast<size_t>(k);
    if (rebuild) {
        names_.resize(std::max(names_.size(), i + 1));
        descriptions_.resize(std::max(descriptions_.size(), i + 1));
    }
    const int width = std::max(paneRight() - kFieldLeft - left, kMinFieldWidth);
    const vlRect nameRect(kFieldLeft, top, kFieldLeft + width, top + kNameHeight);
    const vlRect textRect(kFieldLeft, top + kDescriptionTop, kFieldLeft + width,
                          top + kDescriptionTop + kDescriptionHeight);
    auto& name = names_[i];
    auto& description = descriptions_[i];
    if (name == nullptr) {
        // An emptied name falls back to the one before; a description may be left empty.
        name = std::make_unique<vlEditField>(nameRect, pane(), nameFieldId(k), false, false, false,
                                             false, false, false, false, false, false);
    } else {
        name->setBounds(nameRect);
    }
    if (description == nullptr) {
        description =
            std::make_unique<vlEditField>(textRect, pane(), descriptionFieldId(k), false, true,
                                          false, false, false, false, false, true, false);
    } else {
        description->setBounds(textRect);
    }
    // The fields follow their row's cell in and out of view.
    for (vlEditField* field : {name.get(), description.get()}) {
        if (inView && field->isHidden()) field->show();
        if (!inView && !field->isHidden()) field->hide();
    }
    name->setText(record.name());
    if (auto* style = dynamic_cast<LumiLightingStyle*>(&record))
        description->setText(style->description().c_str());
}

void LumiLightingStylePanel::swatchClicked(int32_t, const vlEvent&) {
    redrawSwatches();
}

bool LumiLightingStylePanel::onOwnCommand(vlEvent& event) {
    const int64_t offset = int64_t{event.id} - kFirstRowId;
    if (offset < 0 || offset % kIdsPerRow == 0) return false;
    const int64_t k = offset / kIdsPerRow;
    if (k >= static_cast<int64_t>(names_.size())) return false;
    // A field speaks for its row once its edit is finished.
    if (event.value != vlEditField::kFinished) return true;
    LumiLightingStyleManager* m = lightingStyles();
    if (m == nullptr) return true;
    const auto& swatch = swatches()[static_cast<size_t>(k)];
    LumiStyle* record = swatch ? swatch->record() : nullptr;
    m->list().select(record, record != nullptr && event.shift);
    if (offset % kIdsPerRow == 1)
        renameFromField(static_cast<int>(k));
    else
        describeFromField(static_cast<int>(k));
    m->writeSwatchIndex(nullptr, true);
    return true;
}

void LumiLightingStylePanel::renameFromField(int k) {
    LumiStyle* record = swatches()[static_cast<size_t>(k)]->record();
    vlEditField* field = nameField(k);
    if (record == nullptr || field == nullptr) return;
    const std::string typed = field->getText();
    const std::string old = record->name();
    if (typed.empty() || typed == old) return;
    char name[Scene::kNameBufferSize] = {};
    std::strncpy(name, typed.c_str(), sizeof name - 1);
    if (!promptRenameMember(name, kLightingStyleKind)) return;
    if (!swatch_panel_commands::renameSwatch(*lightingStyles(), *record, name)) {
        field->setText(record->name());
        return;
    }
    field->setText(record->name());
    lightingStyles()->writeSwatchIndex(nullptr, true);
}

void LumiLightingStylePanel::describeFromField(int k) {
    auto* record = dynamic_cast<LumiLightingStyle*>(swatches()[static_cast<size_t>(k)]->record());
    vlEditField* field = descriptionField(k);
    if (record == nullptr || field == nullptr) return;
    const std::string text = field->getText();
    if (text == record->description()) return;
    if (record->setDescription(text)) lightingStyles()->writeSwatchIndex(record, false);
}

void LumiLightingStylePanel::saveLightingStyle() {
    LumiLightingStyleManager* m = lightingStyles();
    LumiSceneManager* scenes = sceneManager();
    SceneX* scene = scenes != nullptr ? scenes->scene() : nullptr;
    if (m == nullptr || scene == nullptr) return;
    LumiStyle* placed = m->list().placeNew(new LumiLightingStyle(scene, scene), -2, -2);
    m->list().select(nullptr, false);
    m->list().select(placed, false);
    m->writeSwatchIndex(placed, false);
    refreshBins(0);
}

void LumiLightingStylePanel::applyLightingStyle() {
    LumiLightingStyleManager* m = lightingStyles();
    LumiSceneManager* scenes = sceneManager();
    SceneX* scene = scenes != nullptr ? scenes->scene() : nullptr;
    auto* style =
        m != nullptr
            ? dynamic_cast<LumiLightingStyle*>(swatch_panel_commands::firstSelected(m->list()))
            : nullptr;
    // Applying takes the lights' one undo level itself; otherwise it is taken here, so the
    // command always leaves exactly one.
    if (style != nullptr && style->lightScene() != nullptr && scene != nullptr &&
        LumiLightingStyleManager::applyLightingStyle(*style->lightScene(), *scene))
        return;
    swatch_panel_commands::checkpointSceneLights();
}

void LumiLightingStylePanel::duplicateSelected() {
    LumiLightingStyleManager* m = lightingStyles();
    if (m == nullptr) return;
    std::vector<LumiLightingStyle*> sources;
    for (int i = 0; i < m->list().count(); ++i)
        if (m->list().at(i)->isSelected())
            if (auto* style = dynamic_cast<LumiLightingStyle*>(m->list().at(i)))
                sources.push_back(style);
    for (LumiLightingStyle* source : sources) {
        // Lighting style names belong to no member: the bin keeps them apart.
        const std::string name = m->list().freeName(source->name());
        LumiStyle* copy = m->list().placeNew(
            new LumiLightingStyle(source->ownerScene(), *source, name.c_str(), 2), -2, -2);
        m->writeSwatchIndex(copy, false);
    }
    layoutBins(true, false);
}

void LumiLightingStylePanel::runMenuItem(int32_t item, bool alt, bool) {
    LumiLightingStyleManager* m = lightingStyles();
    if (m == nullptr) return;
    switch (item) {
        case kSaveItem:
            saveLightingStyle();
            break;
        case kApplyItem:
            applyLightingStyle();
            break;
        case kDuplicateItem:
            duplicateSelected();
            break;
        case kDeleteItem:
            if (swatch_panel_commands::firstSelected(m->list()) != nullptr && confirmDelete(this))
                m->removeSwatches(true, true);
            break;
        case kClearItem:
            if (!confirmDelete(this)) break;
            // The question promises the files go too: they do, and the index follows.
            m->removeSwatches(false, true);
            refreshBins(0);
            if (alt) swatch_panel_commands::clearOtherBins(kLightingStylePanel);
            break;
        default:
            break;
    }
}
