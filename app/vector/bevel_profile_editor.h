#pragma once

#include <cstdint>
#include <string>

#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "core/name_handle.h"
#include "core/vector3.h"

class BevelEditorHost;
class ObjectX;
class ObjectXStyle;
class Profile;
class SceneX;

// The bevel cross-sections of the selected extruded object, as the bevel profile view edits them.
// The style's perimeter and hole profiles are never edited in place: the editor keeps scaled
// copies laid out side by side ("__VelTempPerimProfile" to the left, "__VelTempHoleProfile" to
// the right, or one above the other when lying), and every write-back puts a changed copy into
// the style's profile and into the profile of the same name among the user-drawn bevels. A bevel
// from a library the user cannot change is locked: a press on it offers a copy under a new name.
//
// The bevel profile view drives it from its events: a change of members or of the layout
// rebuilds the copies by force; drawing the editing marks goes through beforeDrawingEdits; a
// press outside the grip band asks beginPress before the drawing tools see it, and the tools'
// first change asks snapshotSelectionOnce; a release is wrapped in beforeToolRelease and
// afterToolRelease; Backspace and Delete call deleteSelectedPoints, and any other key the tools
// took is followed by commitTempProfiles (false).
class BevelProfileEditor {
  public:
    static constexpr char kPerimCopyName[] = "__VelTempPerimProfile";
    static constexpr char kHoleCopyName[] = "__VelTempHoleProfile";
    static constexpr char kLockedQuestion[] =
        "\rThis bevel is locked.\r\rWould you like to create a copy that you can modify?";
    static constexpr char kNameTaken[] = "\rThat name is taken. Please try another.";
    static constexpr char kNameRefused[] =
        "\rA bevel name cannot hold \"/\" or \"..\". Please try another.";
    // The copies sit this far either side of x = 0 (or of y = 0 when lying).
    static constexpr double kLayoutGap = 20.0;

    BevelProfileEditor();
    ~BevelProfileEditor();
    BevelProfileEditor(const BevelProfileEditor&) = delete;
    BevelProfileEditor& operator=(const BevelProfileEditor&) = delete;

    // --- surroundings ---
    // The scene edited; none means the program's current scene.
    void setScene(SceneX* scene) { scene_ = scene; }
    SceneX* scene() const;
    // None goes back to the program's host.
    void setHost(BevelEditorHost* host);
    BevelEditorHost& host() const;
    // The view's tool and sub-tool (tool shelf numbers), which decide what counts as an edit.
    void setTool(int tool, int subTool) {
        tool_ = tool;
        subTool_ = subTool;
    }
    int tool() const { return tool_; }

    // --- layout ---
    // Upright (set): perimeter left of x = -20, hole right of x = 20; lying (clear): perimeter
    // above y = 20, hole below y = -20. A change rebuilds the copies.
    bool profileFlag() const { return upright_; }
    void setProfileFlag(bool upright);
    const Matrix4& perimMatrix() const { return perimMatrix_; }
    const Matrix4& perimInverse() const { return perimInverse_; }
    const Matrix4& holeMatrix() const { return holeMatrix_; }
    const Matrix4& holeInverse() const { return holeInverse_; }

    // --- the copies ---
    // Finds the object to edit (the first selected extruded object visible in the editor) and,
    // when it changed or with force, makes the copies anew.
    void buildTempProfiles(bool force);
    // Writes changed copies (every copy with force) back to the style and the user-drawn bevels.
    // True.
    bool commitTempProfiles(bool force);
    // Before the editing marks are drawn: with now the copies are written back first, then they
    // follow a change of the edited object.
    void beforeDrawingEdits(bool now);
    // Before the scene goes (a new project, closing): the copies are deleted and nothing of
    // the scene is held any longer.
    void dropCopies();
    // A rebuild by force; a separately editable hole copy is left without selection.
    void reloadTempProfiles();
    // An outline tool is current and a copy of a locked bevel differs from it.
    bool isEditingLockedBevel();
    // Before a press at the world point: a press on a locked bevel asks for a copy under a new
    // name. The perimeter's side is left of x = 0 when upright, above y = 0 when lying. True
    // when the press may go on.
    bool copyLockedBevel(const Vector3& world);
    // The curve scrap's shapes appended to the perimeter copy (moved by the duplication offset
    // with offset) and written back. False without an edited object.
    bool paste(bool offset);
    // The undo level a press takes before its first change: the style's bevels and the face.
    void snapshotForUndo();

    // --- what the view's events do to the bevels ---
    // A press at the world point. Outside Roll to Pick and without Space held, a press on a
    // locked bevel first asks for a copy: false when the press ends here. The press's first
    // change takes one undo level (snapshotSelectionOnce).
    bool beginPress(const Vector3& world);
    void snapshotSelectionOnce();
    bool undoPending() const { return undoPending_; }
    // Around the tool's own release: the edit is written back before it, and a freehand stroke
    // again once the tool has made its shape, when the panels follow.
    void beforeToolRelease() { commitTempProfiles(false); }
    void afterToolRelease();
    // Backspace and Delete: the selected points of the shown bevels go, neighbours rejoined.
    void deleteSelectedPoints();
    // The points the view frames: (20, 0, 0) and (-20, 100, 0) with copies, else the origin.
    void framePoints(DynArray<Vector3>& points) const;

    bool showsBevelCopies() const { return copiesBuilt_ && copiesMade_; }
    bool showsNoBevelCopies() const { return copiesBuilt_ && !copiesMade_; }
    bool copiesBuilt() const { return copiesBuilt_; }
    bool objectFound() const { return objectFound_; }
    bool copiesMade() const { return copiesMade_; }
    bool holeEditable() const { return holeEditable_; }
    // None once the object is gone.
    ObjectX* editedObject() const;
    // The perimeter copy (a lathe's face profile, not owned), the hole copy; none when absent.
    Profile* perimCopy() const;
    Profile* holeCopy() const;
    // What the view draws and edits: the copies, perimeter first, or the lathe's profile.
    const DynArray<Profile*>& shownProfiles() const { return shown_; }

    // Artwork named like one of the user's edge styles, a frame-switched profile, a built-in
    // library entry and a text character cannot be changed.
    static bool isLockedProfile(const Profile* profile);

  private:
    void layout();
    void deleteCopies();
    Profile* makeCopy(Profile* source, const char* name, const Matrix4& matrix);
    ObjectX* findEditableObject() const;
    ObjectXStyle* editedStyle() const;
    bool editedIsExtrusion() const;
    // The copy's outline taken back to profile space differs from the profile's.
    bool copyDiffers(Profile* copy, const Matrix4& inverse, Profile* profile) const;
    void writeBack(Profile* copy, const Matrix4& inverse, Profile* target);
    // The name the user gives the copy, or "" when cancelled.
    std::string askCopyName(const char* lockedName);
    void adoptCopy(const std::string& name, Profile* locked, bool perimeterSide);

    SceneX* scene_ = nullptr;
    BevelEditorHost* host_ = nullptr;  // none: the program's host
    int tool_ = -1;
    int subTool_ = -1;
    bool upright_ = true;
    bool undoPending_ = false;
    Matrix4 perimMatrix_{};
    Matrix4 perimInverse_{};
    Matrix4 holeMatrix_{};
    Matrix4 holeInverse_{};

    bool copiesBuilt_ = false;
    bool objectFound_ = false;
    bool copiesMade_ = false;
    bool perimOwned_ = false;
    bool holeOwned_ = false;
    bool holeEditable_ = false;
    // Members are held by name so that one deleted behind the editor's back reads as none.
    NameHandle perimCopy_;
    NameHandle holeCopy_;
    NameHandle edited_;
    DynArray<Profile*> shown_;
};
