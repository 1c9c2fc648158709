#!/usr/bin/env bash
# bench_figures.sh — measures the benchmark figures of docs/benchmarks.md and writes them into its
# table, each with the date and the machine's load at the time.
#
#   tools/bench_figures.sh [--build DIR] [--no-build] [--repetitions N] [--dry-run]
#                          [--page FILE] KEY|BENCH...
#   tools/bench_figures.sh --list
#   tools/bench_figures.sh --all
#   tools/bench_figures.sh --check [--page FILE]
#
# A figure is one row of the table below: our benchmarks and, where there are any, their peers
# (outside libraries doing the same work), all in one benchmark program and run in the same
# process one after the other, so that all see the same machine. A whole run takes long: name the
# figures (by key, or by benchmark program for all of its figures) to measure a subset. The
# table's row a figure fills carries the marker <!-- fig:KEY --> in its first cell; a run rewrites only
# the rows of the figures it measured. --check measures nothing: it fails when a row of the
# table has no key or one this script does not know, when a key has no row, or when a
# benchmark named here is not registered under bench/.
#
# The benchmark programs are built (Release, benchmarks on) in DIR, build/release by default,
# with FF_JOBS jobs (2 unless set); --no-build runs the ones DIR holds. --dry-run prints the
# figures without writing them.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)

# key | benchmark program | its benchmarks, ours and their peers, by their full names | the figure
# The last field is the row's figure text. {N} stands for the median time of one iteration of the
# field's Nth benchmark (CPU time, or wall time for one the library times by the wall clock:
# "/real_time", "/manual_time"); {N_cpu} and {N_wall} choose; {N_each} is the time of one item
# where the benchmark counts items, {N_rate} its items a second and {N_bytes} its bytes a second;
# {N/M} is the Nth benchmark's time over the Mth's; {N:counter} is one of the benchmark's own
# counters, {N:counter@1e6} the same divided by a million. A figure measured apart (another
# tool, an instruction count) says so in the text, which keeps it as it was.
FIGURES=$(
    cat <<'EOF'
obj_import|ff_exchange_models_bench|BM_OBJImportOurs/100000 BM_OBJImportOurs/1000000 BM_OBJImportAssimp/100000 BM_OBJImportAssimp/1000000|{1} / {2} CPU vs {3} / {4} ({1/3} / {2/4})
renderable_walk|ff_scene_bench|BM_RenderableByWalk/deep/1000 BM_RenderableByWalk/deep/4000 BM_RenderableInFrame/deep/1000 BM_RenderableInFrame/deep/4000 BM_RenderableByWalk/wide/1000 BM_RenderableByWalk/wide/4000 BM_RenderableInFrame/wide/1000 BM_RenderableInFrame/wide/4000|chain {1} / {2} against {3} / {4}; flat {5} / {6} against {7} / {8} (the pass also refreshes every world matrix)
shadow_extent|ff_scene_bench|BM_ShadowExtent/deep/1000 BM_ShadowExtent/deep/4000 BM_ShadowExtent/wide/1000 BM_ShadowExtent/wide/4000|chain {1} / {2} (were 14.1 / 340 ms with a walk up the parents per object); flat {3} / {4}
imported_object_memory|ff_exchange_models_bench|BM_ImportedObjectMemory/10000/iterations:1|{1:B/object@1e3} KB (was 16.2 KB: display copies, primitive meshes and the ray matrices now made on first use, the original name no longer a 256-byte buffer)
dxf_lwo_write|ff_exchange_models_bench|BM_DXFWriteAndRead/100000 BM_LWOWriteVertices/250000 BM_LWOWriteVertices/1000000|{1} / {2} and {3} CPU (the 1M run spends most of it in first-touch page faults)
3ds_c4d_write|ff_exchange_models_bench|BM_3DSWriteAndReadNearTheVertexLimit/65534 BM_C4DWriteVertices/250000 BM_C4DWriteVertices/1000000|{1} CPU / {2} and {3} CPU
image_folder_import|ff_exchange_bench|BM_ImageFolderImport/250 BM_ImageFolderImport/1000|{1} / {2} CPU
workspace_frames|ff_toolkit_bench|resizeWorkspace dragRail saveAndReadWorkspace|{1} / {2} / {3}
thousand_controls|ff_toolkit_controls_bench|BM_ThousandControlsMade BM_ThousandControlsDrawn|{1} / {2}
picker_hue_drag|ff_toolkit_controls_bench|BM_PickerHueDragStep|{1}
text_list|ff_toolkit_controls_bench|BM_TextListMade BM_TextListScrolledAPage|{1} / {2}
font_menu|ff_toolkit_controls_bench|BM_FontMenuOpened|{1}
view_manipulator|ff_app_views_bench|BM_DragStepTrack/1 BM_DragStepTrack/100 BM_DragStepTrack/2000 BM_DragStepTumble/1 BM_DragStepTumble/100 BM_DragStepTumble/2000 BM_DragStepScale/1 BM_DragStepScale/100 BM_DragStepScale/2000 BM_Pick/1000 BM_Pick/10000 BM_RectangleSelection/1000 BM_RectangleSelection/10000 BM_IsEditableInView/1000 BM_IsEditableInView/10000|track {1} / {2} / {3}, tumble {4} / {5} / {6}, scale {7} / {8} / {9}; pick {10} / {11} (0.34–0.45 / 9.9–12.3 ms before objects off the ray were turned away by a kept box), selection {12} / {13}; editable {14} / {15} for all members ({14_each} / {15_each} each; were 10.8 ms / 1.19 s with a scan of the lists per question)
startup_first_paint|ff_app_shell_bench|BM_StartUpToFirstPaint|{1_wall} wall, {1_cpu} on the program's thread
program_start|ff_app_shell_bench|BM_ProgramStartToFirstIdle/iterations:3/manual_time BM_ProgramStartToFirstIdleWithoutSplash/iterations:3/manual_time|{1} wall to the first idle mark, splash included; {1:cpu_s} s CPU, {1:main_thread_cpu_s} s of it on the program's thread; without the splash (its one to two seconds are by design) {2} wall, {2:cpu_s} s CPU, {2:main_thread_cpu_s} s on the program's thread (the OpenGL driver, the shared contexts and the views' shader program are made on a thread started first, over the splash, the project and the panels; a window's pixels under its shown child windows are no longer copied to the X server; a picture button makes its pictures when first shown: five alternated pairs without the splash at load 12–17, before / after, 1.42–2.11 / 1.13–1.84 s wall, 0.99–1.36 / 0.58–0.91 s on the program's thread; before these, on a quiet machine, 1.97 s wall with the splash, 0.90 s without, 0.64–0.69 s on the program's thread. Earlier still the views had a context, surface and compiled shader each, the fonts were read at start, every tooltip made its window and every hidden view its OpenGL surface: 4.7–7.9 / 3.4–6.3 s wall at load 14–18)
panel_open|ff_app_shell_bench|BM_PanelOpens/objects:0/item:4001/iterations:5/manual_time BM_PanelOpens/objects:0/item:4002/iterations:5/manual_time BM_PanelOpens/objects:0/item:4003/iterations:5/manual_time BM_PanelOpens/objects:0/item:4005/iterations:5/manual_time BM_PanelOpens/objects:0/item:4009/iterations:5/manual_time BM_PanelOpens/objects:0/item:4014/iterations:5/manual_time BM_PanelOpens/objects:1000/item:4001/iterations:5/manual_time BM_PanelOpens/objects:1000/item:4002/iterations:5/manual_time BM_PanelOpens/objects:1000/item:4003/iterations:5/manual_time BM_PanelOpens/objects:1000/item:4005/iterations:5/manual_time BM_PanelOpens/objects:1000/item:4009/iterations:5/manual_time BM_PanelOpens/objects:1000/item:4014/iterations:5/manual_time|Output Settings {1} / {7} (first {1:first_ms} / {7:first_ms} ms); 3D Preview {2} / {8} (first {2:first_ms} / {8:first_ms} ms); Object List {3} / {9} (first {3:first_ms} / {9:first_ms} ms, the panel on the screen and answering after {3:first_shown_ms} / {9:first_shown_ms} ms while a large preview draws in slices); Object Drawing {4} / {10} (first {4:first_ms} / {10:first_ms} ms); Material Splits {5} / {11} (first {5:first_ms} / {11:first_ms} ms); Animation Controls {6} / {12} (first {6:first_ms} / {12:first_ms} ms) wall, bundled project / 1,000 objects, later opens (first open in brackets); target 100 ms
font_list_startup|ff_text_bench|startUpFontList/100 startUpFontList/2000 startUpFontListReadingEveryFile/100 startUpFontListReadingEveryFile/2000|{1} / {2} CPU against {3} / {4} reading every file (the rest is fontconfig's own listing, about 6 µs a font)
project_repeated_copies|ff_project_bench|BM_LoadRepeatedCopies/4 BM_LoadRepeatedCopies/32 BM_LoadRepeatedCopies/128 BM_LoadRepeatedCopies/413 BM_RefuseCopiesPastTheReadBudget/200|{1_bytes} / {2_bytes} / {3_bytes} / {4_bytes} (413 copies, the most under the read budget; was 39.2 / 11.8 MB/s at 4 / 32 copies: every scene block wired again the ports of every member read before it, and every line of a style walked every object; then 18.0 MB/s at 413 copies against 20.4 at 32: every block still looked at every member read before it for the ones it had made); a 200 MB file of them is past the read budget of 50,000 records: opened over an open project, the reader refuses it at its 50,001st record (about 51 MB into the file) in {5}, the open project kept (82.7 ms before, by a scan of its block lines ahead of the real read)
direction_preview|ff_app_controls_bench|BM_DirectionPreviewFromCache/60 BM_DirectionPreviewFromCache/120 BM_DirectionPreviewPerPaint/60 BM_DirectionPreviewPerPaint/120|{1} / {2} against {3} / {4}
font_pane|ff_app_dialogs_bench|BM_FontPanePaint/0 BM_FontPanePaint/1 BM_FontPaneSelectLast BM_FontPaneTypeAhead|{1} / {2}; {3}; {4}
shader_preview|ff_app_dialogs_bench|BM_ShaderPreview<ShaderNoisePerlin>/1/real_time BM_ShaderPreview<ShaderNoiseWorley>/1/real_time BM_ShaderPreview<ShaderNoisePerlin>/2/real_time BM_ShaderPreview<ShaderNoiseWorley>/2/real_time BM_ShaderPreview<ShaderNoisePerlin>/8/real_time BM_ShaderPreview<ShaderNoiseWorley>/8/real_time|{1} / {2}; {3} / {4}; {5} / {6} (8 threads wait for cores on a loaded machine)
gradient_stop_drag|ff_app_dialogs_bench|BM_StopDragStep/2 BM_StopDragStep/20 BM_StopDragStep/200|{1} / {2} / {3} CPU (at 200 stops 57 % of the step is each evaluation's walk along the stops to its pair; the stops' pairwise sort, now run only when a step changes their order, 4 %)
gradient_thumbnails|ff_app_dialogs_bench|BM_TypeThumbnail/0 BM_TypeThumbnail/1 BM_TypeThumbnail/2 BM_TypeThumbnail/3 BM_TypeThumbnail/4 BM_TypeThumbnail/5|{1} / {2} / {3} / {4} / {5} / {6} CPU (a Linear ramp at angle 0 renders one row and copies it)
gradient_preview_drag|ff_app_dialogs_bench|BM_PreviewDragStep/0 BM_PreviewDragStep/1 BM_PreviewDragStep/2|{1} (the picture stays) / {2} / {3} CPU
gradient_editor_open|ff_app_dialogs_bench|BM_EditorOpenWithPresets/0 BM_EditorOpenWithPresets/1000|{1} / {2} CPU
four_view_drag|ff_app_views_bench|BM_FourViewDragStepEvent/10 BM_FourViewDragStepEvent/200 BM_FourViewDragStepDrawn/10 BM_FourViewDragStepDrawn/200|the event through the view and its manipulator {1} / {2}, no allocation after the first step; with the four viewports drawn at the idle pass that follows {3_wall} / {4_wall} wall ({3_cpu} / {4_cpu} on the program's thread, the rest llvmpipe's rasterising threads), {3:allocations} / {4:allocations} allocations a step, all in the drawing; each viewport size keeps its own off-screen target, the read-back goes into a buffer kept from the last picture and the window shows it through its kept surface (six alternated pairs at load ~4, 200 objects: 66.4 / 30.9 ms wall, 63.0 / 20.2 ms on the program's thread, before / after; on a quiet machine 54.4 ms wall before)
playback_pass|ff_app_shell_bench|BM_PlaybackPass/letters:10/iterations:3/manual_time BM_PlaybackPass/letters:40/iterations:3/manual_time BM_PlaybackPassPeer/iterations:3/manual_time|bundled project {1:frames_per_s} pictures of new frames a second in each view ({1:frames_shown} of the 90 frames), the pass {1} wall (target at least 24 a second, 3 s ± 10 %); 40 letters {2:frames_per_s} a second ({2:frames_shown} of 90), the pass {2}; processor time of a pass {1:cpu_s} / {2:cpu_s} s in all, {1:main_thread_cpu_s} / {2:main_thread_cpu_s} s of it on the program's thread ({1:main_thread_ms_a_picture} / {2:main_thread_ms_a_picture} ms for each picture a view shows; were 5.1–6.2 / 11.0–11.9 ms in two runs at load 11 while each element of a letter asked the letter for its material stack, which pulled its mesh through its ports every time: half the thread's time), {1:server_cpu_s} / {2:server_cpu_s} s the X server's; the rest of a frame is llvmpipe's rasterising threads, whose waits for processors on a busy machine move the pictures a second from pass to pass (40 letters: 42–73 of 90 in one run); a common open-source 3D suite's viewport playing a comparable 40-letter title ({3:objects} letter objects, {3:triangles@1e3} k triangles) split in four in a 1920 × 1080 window: {3:frames_per_s} frames a second in each of its four views ({3:frames_shown} of 90), the pass {3}
light_editor|ff_app_panels_bench|BM_LightEditorOpens/real_time BM_LightingViewerDragStep/real_time|{1} / {2}
object_list_open|ff_app_panels_bench|BM_ObjectListOpens/10 BM_ObjectListOpens/500 BM_ObjectListOpens/5000 BM_ObjectListRebuild/10 BM_ObjectListRebuild/500 BM_ObjectListRebuild/5000|opened {1_wall} / {2_wall} / {3_wall} (target under 100 ms; 0.8 / 2.5 / 29 ms without a display, measured apart); rebuilt {4} / {5} / {6}
swatch_bins|ff_app_panels_bench|BM_BinBuiltAndDrawn<LumiMaterialStylePanel>/50 BM_BinBuiltAndDrawn<LumiMaterialStylePanel>/500 BM_BinBuiltAndDrawn<LumiLightingStylePanel>/50 BM_BinBuiltAndDrawn<LumiLightingStylePanel>/500 BM_BinPageScrolled<LumiMaterialStylePanel>/50 BM_BinPageScrolled<LumiMaterialStylePanel>/500 BM_BinPageScrolled<LumiLightingStylePanel>/50 BM_BinPageScrolled<LumiLightingStylePanel>/500|built {1} / {2} and {3} / {4}; a page {5} / {6} and {7} / {8} (11.5 / 36.7 ms built and 10.2 / 29 ms a page at 500 while every cell out of view was still drawn)
swatch_open|ff_app_panels_bench|BM_SwatchPanelOpens<LumiObjectStylePanel>/50 BM_SwatchPanelOpens<LumiObjectStylePanel>/500 BM_SwatchPanelOpens<LumiLightStylePanel>/50 BM_SwatchPanelOpens<LumiLightStylePanel>/500|{1} / {2} and {3} / {4} (target under 100 ms); {2:cells} and {4:cells} cells at 500
shader_block|ff_app_controls_bench|BM_ShaderBlockRefresh/0 BM_ShaderBlockRefresh/1 BM_ShaderBlockRefresh/2 BM_ChannelRowLoadTenLayers|{1} / {2} / {3}; {4}
text_anchor_drag|ff_app_vector_bench|BM_TextAnchorDrag/20 BM_TextAnchorDrag/200|{1} / {2} a move (the frame rebuild walks the view's members); the anchor drag allocates nothing after the first move (`TextAnchorDrag.MovesAfterTheFirstAllocateNothing` counts every allocation of a move and fails on one), the frame rebuild {2:allocations/move} times a move (the copies of the selected outline and shapes it keeps)
drawing_view_drag|ff_app_vector_bench|BM_HitTestMembers/1000 BM_HitTestMembers/5000 BM_FrameDragMove/10000 BM_AnchorDragAutoHandles|hit test {1} / {2} CPU (linear in the members); frame drag move {3} (was 58.9 ms: gathering the selected points scanned the lists for repeats); anchor drag move {4}, no allocation after the first move (the benchmark fails on one)
pencil_stroke|ff_app_vector_bench|BM_ThinStroke/1000 BM_ThinStroke/10000 BM_AddStrokeShape/1000 BM_AddStrokeShape/10000|thinning {1} / {2} (linear); release {3} / {4} CPU (were 1.11 s / 420 s, about the cube of the stroke, with the minimiser's centroid summed afresh over every vertex at each step; now about 18× for 10× the points: the fitting runs one simplex over every piece's angles and handle lengths, about 3 parameters a piece with the pieces growing with the stroke, each step costing the parameters and up to 50,000 steps a minimisation, several minimisations per refinement pass)
split_drag|ff_app_vector_bench|BM_DragSplit/100 BM_DragSplit/1000 BM_DragSplit/10000|{1} / {2} / {3} CPU (linear, the nearest-point search on the cached flattened bevel); the bevel is never flattened again during the drag (the flattening stamp, counted, stays put)
text_block_layout|ff_app_controls_bench|layoutBlock/1000/iterations:20 layoutBlock/10000/iterations:20 typeAtTheEnd/iterations:50 undoHistoryMemory/iterations:3|{1} / {2} (31 / 291 ms when the font is asked for every character); {3} a key (frame budget 16 ms); {4:MB} MB (packed states: code, run and original index per character)
material_panel|ff_app_panels_bench|BM_MaterialPanelOpens BM_MaterialPanelBumpStep|{1} (target under 100 ms); {2}
material_docks|ff_app_panels_bench|BM_OpenDocksPanel/1 BM_OpenDocksPanel/100 BM_MapSelection/10 BM_MapSelection/100|{1} / {2} (target under 100 ms); {3} / {4}
stream_read_file|ff_core_bench|BM_CommandStreamReadFile BM_PlainSplitAndStrtodFile|{1} CPU vs {2} for a plain read, split and `strtod` pass over the same file in the same run ({1/2}; was 4.3×: the test tree's blob reader allocated and zero-filled every hexadecimal line twice)
stream_write_file|ff_core_bench|BM_CommandStreamWriteFile|{1_bytes} CPU ({1_wall} wall)
stream_read_memory|ff_core_bench|BM_CommandStreamReadMemory|{1_bytes}
stream_write_memory|ff_core_bench|BM_CommandStreamWriteMemory|{1_bytes} (was 257 MB/s; large blocks are page mappings kept for reuse)
tokenizer|ff_core_bench|BM_CommandStreamTokenizeFile|{1_bytes}
keyword_find|ff_core_bench|findKeywords|{1_each}
name_intern|ff_core_bench|internDistinct/1000000 internDistinctUnorderedMap/1000000|{1} / {2} ({1/2}; was 72.6 s with 4,093 fixed buckets)
matrix_points|ff_core_bench|transformPoints|{1}
compose_transforms|ff_scene_bench|BM_ComposeMatrices|{1}
decompose_transforms|ff_scene_bench|BM_DecomposeMatrices/0|{1}
scene_save_load_1k|ff_scene_bench|BM_SaveScene/1000 BM_LoadScene/1000|{1} / {2}
scene_save_load_10k|ff_scene_bench|BM_SaveScene/10000 BM_LoadScene/10000|{1} / {2}
world_matrices|ff_scene_bench|BM_WorldMatrices|{1}
port_chain_pull|ff_scene_bench|BM_PullCurrentChain/16|{1}
undo_checkpoint|ff_scene_bench|BM_CheckpointSceneContent|{1}
undo_redo|ff_scene_bench|BM_UndoRedoSceneContent|{1}
arc_table|ff_geometry_bench|arcTableNearCusp/0 arcTableNearCusp/3 arcTableNearCusp/4|{1} / {2} / {3}
flatten_dejavu|ff_geometry_bench|BM_FlattenDejaVuText/10 BM_FlattenDejaVuText/20 BM_FlattenDejaVuText/150 BM_FlattenDejaVuTextFreeType/10 BM_FlattenDejaVuTextFreeType/20 BM_FlattenDejaVuTextFreeType/150|{1} / {2} / {3}; FreeType's decomposition plus adaptive subdivision {4} / {5} / {6} in the same run ({1/4} / {2/5} / {3/6}; was 26–31×)
profile_port|ff_objects_bench|BM_FlattenedCacheHit BM_FlattenedRecompute|{1} / {2}
triangulate_caps|ff_geometry_bench|triangulateGlyphB triangulateGlyph8 triangulateGlyphAt geosGlyphB geosGlyph8 geosGlyphAt|{1} / {2} / {3}; GEOS constrained Delaunay {4} / {5} / {6} in the same run ({1/4} / {2/5} / {3/6})
triangulate_wavy|ff_geometry_bench|triangulateWavyLoop/2500 triangulateWavyLoop/10000 triangulateWavyLoop/40000 geosWavyLoop/2500 geosWavyLoop/10000 geosWavyLoop/40000|{1} / {2} / {3}; GEOS {4} / {5} / {6} in the same run; instructions, counted apart: 15.0 / 70.9 / 324 M (exponent 1.11, n log n; was 1.28)
triangulate_zigzag|ff_geometry_bench|triangulateZigzagLoop/2500 triangulateZigzagLoop/10000 triangulateZigzagLoop/40000|{1} / {2} / {3} (was 18 ms / 315 ms / 4.9 s)
grid_cuts|ff_geometry_bench|BM_CutToGridTile5/split:0 BM_CutToGridTile5/split:1|{1} / {2}
sector_cut|ff_geometry_bench|BM_CutToSector|{1}
smooth_normals|ff_geometry_bench|BM_ComputeNormals/5000 BM_ComputeNormals/500000 BM_ComputeNormals/1000000 BM_ComputeNormalsPeerHashMap/5000 BM_ComputeNormalsPeerHashMap/500000 BM_ComputeNormalsPeerHashMap/1000000|{1} / {2} / {3}; hash-map position weld plus per-face sums {4} / {5} / {6} (was 3.4 s at 1 M)
normals_fan|ff_geometry_bench|BM_SmoothNormalsFanCentre/1000 BM_SmoothNormalsFanCentre/10000 BM_SmoothNormalsFanCentre/100000|{1} / {2} / {3}
weld_grid|ff_geometry_bench|BM_WeldGridCorners/5000 BM_WeldGridCorners/500000 BM_WeldGridCorners/1000000 BM_WeldGridCornersPeerMeshopt/5000 BM_WeldGridCornersPeerMeshopt/500000 BM_WeldGridCornersPeerMeshopt/1000000 BM_WeldGridCornersPeerHashMap/1000000|{1} / {2} / {3}; `meshopt_generateVertexRemap` {4} / {5} / {6} ({3/6} at 1 M); `std::unordered_map` {7} at 1 M (was 22 s)
display_mesh|ff_geometry_bench|BM_BuildDisplayMesh/1000000/0/min_time:2.000 BM_BuildDisplayMesh/1000000/8/min_time:2.000 BM_BuildDisplayMeshPeerMeshopt/1000000|{1} / {2}; corners gathered and welded by meshoptimizer {3} (was 29 s / 57 s)
scene_load_names|ff_scene_bench|BM_LoadSameNamedMembers/8000 BM_LoadDistinctNamedMembers/8000|{1} / {2} (was 25.6 s)
scene_load_shapes|ff_scene_bench|BM_LoadDeepChain/32000 BM_LoadFlatHierarchy/32000|{1} / {2} (was 16 s)
scene_free_children|ff_scene_bench|BM_FreeChildrenOfOneParent/100000/iterations:1|{1} (was 38 s)
long_bezier|ff_geometry_bench|BM_FlattenLongBezier/800/20 BM_FlattenLongBezier/2500/20|{1} / {2} (was 3–5 s / 144 s)
extrude_rings|ff_objects_bench|BM_RenderMeshFirstBuild/100 BM_RenderMeshFirstBuild/1000 BM_RenderMeshRebuild/100 BM_RenderMeshRebuild/1000 BM_MeshThreads/1000/1/min_warmup_time:1.000/real_time BM_MeshThreads/1000/0/min_warmup_time:1.000/real_time|first build {1} / {2} (was 1.0 s / 11 s; fresh memory dominates); rebuild into existing storage {3} / {4}; sides alone, 1 / all threads: {5:triangles/s@1e6} / {6:triangles/s@1e6} M triangles/s
dejavu_load|ff_text_fonts_bench|BM_FontLoad_Ours BM_FontLoad_OursEveryOutline BM_FontLoad_OursRecordsOnly BM_FontLoad_FreeType|{1} / {2} / {3}; every outline against FreeType's {4} in the same run: {2/4} (in ten alternated rounds on one core on 2026-12-20, 1.19× before that day's last seven changes and 1.13× after, and in eight more 1.12× before and 1.09× after the outline read left out the glyph records: see the whole-font row). Raising the quadratic pieces to cubics took an eighth of the outline time (without it 6.20 ms instead of 7.05, measured apart); a contour's pieces are raised in a short loop of their own before its records are written, the same curves bit for bit. Keeping quadratics until a cubic is needed would only move that work: the character build scales every glyph outline at once, and raising after scaling changes the meshes. History: from about 5× FreeType (20.9 ms) through deferred arc lengths, packed glyphs, curves built in normal form, one point block per shape, one-pass TrueType decoding and contours written straight into the point block, to 1.09–1.43× on a quieter machine
nimbus_load|ff_text_fonts_bench|BM_CffNimbusSansAllGlyphs BM_Type1NimbusSansEncodedGlyphs BM_FreeTypeNimbusSansOtfAllGlyphs BM_FreeTypeNimbusSansT1EncodedGlyphs|{1} / {2}; FreeType {3} / {4} ({1/3} / {2/4})
outline_peers|ff_text_fonts_bench|BM_FontLoad_OursEveryOutline BM_FontLoad_FreeType BM_FontLoadLiberation_OursEveryOutline BM_FontLoadLiberation_FreeType BM_FontLoadType1_OursEveryOutline BM_FontLoadType1_FreeType BM_FontLoadLiberationSerif_OursEveryOutline BM_FontLoadLiberationSerif_FreeType|DejaVu Sans {1} against FreeType's {2} ({1/2}); Liberation Sans {3} against {4} ({3/4}); Liberation Serif {7} against {8} ({7/8}); Nimbus Sans Type 1 {5} against {6} ({5/6}). A raised quadratic's handles and a joint's type are worked out on x and y side by side (the scalar operations lane by lane, the same curves bit for bit) and a font's curve is deferred before its points are written: instructions of a later load 44.70 → 43.51 M, 18.87 → 18.25 M and 20.80 → 20.07 M against FreeType's 31.61, 12.79 and 14.04 M (callgrind, the small program below, runs of three loads less runs of two, 2026-12-20); eight alternated rounds before and after on one core (`taskset -c 14`, load 18) did not resolve it: ours / FreeType of the minima 1.11 → 1.08×, 1.19 → 1.21×, 1.14 → 1.18×. A contour's joint types are then worked out as its curves are written instead of in a pass of their own: 43.57 → 43.17 M, 18.27 → 18.08 M and 20.10 → 19.87 M (the same count; the rounds, at load 18, again inside their spread). Twelve alternated rounds of the evening's code against the morning's on one core (`taskset -c 14`, load 13.6–14.9): ours alone, minima, 10.39 → 10.27 ms, 5.34 → 5.18 ms and 5.83 → 5.45 ms; ours / FreeType of the minima 0.92 → 1.07×, 1.14 → 1.22×, 1.23 → 1.06× and of the medians 1.17 → 1.23×, 1.18 → 1.09×, 1.19 → 1.16×: at this load a single run's ratio (this row's 0.8–1.4×) says little, and the goal of 1.0× is not met for the TrueType fonts. Of DejaVu Sans's 43.2 M after these, building the quadratic contours 18.0 M (72,469 curves, about 250 instructions each, the shapes' curve and point arrays taken from their pools included), freeing the outlines 2.8 M, reading and packing the glyphs 16.0 M. A contour that starts off the curve was closed by a read of the room its draft had left when the closing point filled it (DejaVu Serif Italic's U+0459 ended at a freed pointer read as coordinates, its contour open); it is now closed at its start. A curve's arc-length table is one word in the curve, its lengths in a block of their own (a curve record 56 bytes instead of 72; a glyph outline defers its lengths and builds no table): instructions of a later load 44.98 → 44.70 M, 19.00 → 18.87 M and 20.95 → 20.80 M (callgrind, the small program below, runs of three loads less runs of two); in twenty alternated rounds of the code before and after on one core (2026-12-20, `taskset -c 14`, load 21.9–25.5) the change is inside the spread: ours, minima / medians, before → after, DejaVu Sans 10.80 / 15.50 → 11.50 / 14.35 ms, Liberation Sans 5.01 / 6.64 → 4.73 / 6.57 ms, Liberation Serif 5.46 / 7.22 → 5.13 / 6.37 ms, against FreeType's 8.90–9.05 / 12.55–12.85, 3.64–3.71 / 5.24–5.38 and 4.15–4.20 / 5.71–5.78 ms in the same rounds (of the medians 1.24 → 1.12×, 1.24 → 1.25×, 1.25 → 1.12×; of the minima 1.19 → 1.29×, 1.35 → 1.30×, 1.32 → 1.22×). Inlining a shape's constructor and destructor counted 0.08 M more for DejaVu Sans and was not kept. A TrueType font read for its outlines now puts each glyph straight into its slot, without the glyph records (DejaVu Sans's 0.69 MB of them, written, read and moved once more; about 1.9 MB of working memory a load is left): eight alternated rounds of 80 loads on one core (2026-12-20, `taskset -c 14`, the heap on huge pages as the benchmarks run, load 18.3–18.5), minima before → after DejaVu Sans 8.80 → 8.51 ms, Liberation Sans 3.67 → 3.54 ms, Liberation Serif 4.06 → 3.89 ms against FreeType's 7.83, 3.20 and 3.46 ms (1.12 → 1.09×, 1.15 → 1.11×, 1.18 → 1.13×; the medians of those rounds 6–66 % above their minima), and in eight more at load 27–29 9.06 → 8.91 ms, 3.75 → 3.65 ms and 4.13 → 4.10 ms against 7.95, 3.28 and 3.56 ms (1.14 → 1.12×, 1.15 → 1.11×, 1.16 → 1.15×); instructions of a later load 45.75 → 44.98 M, 19.33 → 19.00 M and 21.28 → 20.95 M against FreeType's 31.61, 12.79 and 14.04 M (a small program of the benchmark's loop, runs of three loads less runs of two, which counts 1–1.5 % fewer than the counts below for the same code); in simulated caches (as below, four loads, start-up included) first-level misses 938 k → 717 k and last-level 494 k → 352 k, 9.8 and 13.4 times FreeType's (12.9 and 18.9 before). Ten alternated rounds on one core (2026-12-20, `taskset -c 7`, load 13–17; the medians within 1 % of the minima, which rounds at load 18 did not reproduce) of the code before and after that day's last seven changes (a whole font's packed glyphs take and give back their block's counts in one step a block instead of an atomic step each; a composite's base is kept in one pass, taken from its packed glyph when that glyph was read already, and a glyph kept as a base is packed from its kept points instead of being decoded again; a simple glyph is decoded by a loop that holds its state in locals; the map by code grows without being zeroed; a contour's room in the prepared arrays is checked inline): ours / FreeType of the minima DejaVu Sans 1.19 → 1.13×, Liberation Sans 1.21 → 1.15×, Liberation Serif 1.22 → 1.16× (ours 4.78 → 4.56 ms, 2.01 → 1.91 ms, 2.19 → 2.08 ms; FreeType 4.03, 1.66, 1.80 ms). Instructions of one load with every outline, counted apart (callgrind on a small program that builds the same font for the same codes and asks every outline once, and FreeType's open, load and decomposition of the same glyphs; a process's first load / a later one, runs of one and two loads less runs of none and one): DejaVu Sans 48.7 / 46.4 M against FreeType's 31.6 M (1.47× later), Liberation Sans 21.1 / 19.6 M against 12.8 M (1.53×), Liberation Serif 23.1 / 21.5 M against 14.0 M (1.53×); counted the same way before those seven changes 50.0 / 47.8 M, 21.8 / 20.3 M and 23.8 / 22.3 M (1.51×, 1.59×, 1.59×). The counts below took a run of two benchmark iterations less a run of one (the page gave 49.7 / 48.9 M, 21.7 / 20.9 M and 23.7 / 22.9 M against FreeType's 32.6, 13.3 and 14.5 M before the seven changes): 52.0 / 51.1 M, 22.7 / 21.9 M and 24.9 / 24.1 M before a narrow contour's points were scaled four at a time, a joint's handle type was worked out inline, a simple glyph's flags were read without a check per byte where two bytes a point are left, a packed glyph list kept where its glyph starts as one word (a list 72 bytes instead of 96, a glyph record 128 instead of 152) and a composite's components were moved into place four points to an addition; this count gives more than the page's 50.1 / 48.0 M, 21.9 / 20.4 M and 23.9 / 22.5 M of before, which counted the iteration otherwise. Before those, 52.2 / 50.3 M, 22.8 / 21.5 M and 24.9 / 23.6 M before a point's record was written in three stores instead of one per field, a whole font's packed glyphs kept the packing list's storage instead of a copy of it, a new font's empty slots were no longer read and a thread's glyph scratch and kept bases went on from one font to the next (the page gave 50.4 M and 21.6 M before, which the same count did not reproduce). Of DejaVu's first load, reading the file 19.7 M (20.7 M before this day's last changes; the glyphs decoded and packed 14.5 M, composites 4.6 M of it, the character map 1.9 M), building the curves 27.2 M (28.4 M before; 72,469 curves, about 375 instructions each), freeing them 2.8 M. FreeType reads each glyph from the file when asked; ours reads the whole font into packed glyphs first, through about 2.6 MB of working memory a load before the glyph records were left out (the file's copy 0.76 MB, the packed glyphs 0.77, the glyph records 0.69, the slots 0.39, 0.82 and 0.52 before a packed list's start was one word; 0.77 MB more while the packed glyphs were copied out of the packing list) against FreeType's mapped file: in simulated caches (cachegrind, 48 KB first level, 1 MB last level, four loads) ours misses the first level 12 times and the last 20 times as often as FreeType (14 and 25 times before), which a busy machine's shared cache makes dearer. Earlier counts: 53.3 M before a contour's polylines ended at its next control point found a word of on-curve bits at a time, its curves were linked without a test per curve, a point's two coordinate forms came from one lookup and a glyph's scratch only grew; 57.8 M and 64.5 M before those. A font read for a quarter of its glyphs or more reads its file in runs of a megabyte: DejaVu Sans in one call to the system instead of 66 reads and 66 seeks, a cost the instruction counts do not show (system time of a two-second run 0.29 s before, 0.13 s after). The time ratio moves with the machine's load more than with these changes: alternated rounds at load 6.5–7.8, DejaVu 1.00–1.23× before, 0.86–1.23× after; Liberation 0.91–1.27× before, 0.70–1.07× after. Runs of 2026-12-20 at load 3–18 on 15 cores (this figure's, and alternated rounds pinned to one core) did not reproduce the 1.02× of the page before: DejaVu Sans 0.96–1.52×, Liberation Sans 0.96–1.46×, Liberation Serif 1.07–1.51×; the changes of that day (the points' three stores, the packing list's storage given to a whole font, a new font's empty slots not read, the glyph scratch kept) moved the instruction and cache-miss counts but not the times beyond their run-to-run spread. Seven alternated rounds of the code before and after those four changes (2026-12-20, pinned to one core, load 9.5–15.5) did not resolve their 3.5 % fewer instructions: ours / FreeType of the minima, before → after, DejaVu Sans 1.34 → 1.20×, Liberation Sans 1.22 → 1.22×, Liberation Serif 1.26 → 1.22×; of the medians 1.16 → 1.31×, 1.29 → 1.31×, 1.36 → 1.23×; and in three rounds of two builds of the same code the medians differed by up to 0.28×. Of the time (perf, DejaVu Sans, after the seven changes), raising and writing the quadratic contours' curve and point records 39 % (36 % before), scaling a contour's points and gathering its on-curve bits 8 %, decoding and packing the simple glyphs 14 %, the composites 6 % (decoding and packing the glyphs 24 % before, composites included), making, freeing and pooling the outlines' arrays 9 % (the contours that start off the curve, built through a draft, 2 %), the glyph records, slots, packed block and character map about 6 %, the file's copy and the system's read 2 %, looking up the codes' slots 4 % (a search by halves of 5,370 codes, each step waiting for the one before; 0.9 % since a long list's codes are found through a bit a code and the count of codes before each word of 64, which took a later load's instructions from 47.41 to 47.08 M for DejaVu Sans, 20.00 to 19.89 M for Liberation Sans and 21.95 to 21.84 M for Liberation Serif, counted on the benchmark itself: a run of three repetitions less a run of two; perf's samples on 2026-12-20 at load 33–64, 2.99 % of the time before, 0.86 % after, while four alternated rounds of the times did not resolve it)
text_mesh|ff_exchange_bench|BM_RenderTextFirstBuild/threads:1/loaded:0/real_time BM_RenderTextFirstBuild/threads:0/loaded:0/real_time BM_RenderTextFirstBuild/threads:-1/loaded:0/real_time BM_RenderTextFirstBuild/threads:1/loaded:1/real_time BM_RenderTextFirstBuild/threads:0/loaded:1/real_time BM_RenderTextFirstBuild/threads:-1/loaded:1/real_time|{1:triangles@1e3} k triangles, 1 thread / the count the build chooses / every core forced: {1} / {2} / {3} ({1:triangles/s@1e6} / {2:triangles/s@1e6} / {3:triangles/s@1e6} M triangles/s); with a spinning process per core added {4} / {5} / {6}; a common open-source 3D suite, measured apart: 85 k triangles in 44 ms on one core, 1.93 M/s
text_mesh_peer|ff_exchange_bench|BM_TextFreshProcessPerTriangle/letters:26/iterations:1/manual_time BM_TextFreshProcessPerTriangle/letters:1000/iterations:1/manual_time BM_TextFreshProcessPerTriangle/letters:10000/iterations:1/manual_time BM_TextPeerFreshProcessPerTriangle/letters:26/iterations:1/manual_time BM_TextPeerFreshProcessPerTriangle/letters:1000/iterations:1/manual_time BM_TextPeerFreshProcessPerTriangle/letters:10000/iterations:1/manual_time|ours {1} / {2} / {3} a triangle ({1:triangles@1e3} k / {2:triangles@1e3} k / {3:triangles@1e3} k triangles), the common open-source 3D suite's text object converted to a mesh {4} / {5} / {6} ({4:triangles@1e3} k / {5:triangles@1e3} k / {6:triangles@1e3} k): {1/4} / {2/5} / {3/6} per triangle; peak memory at 10,000 letters {3:bytes/triangle} B a triangle (the suite {6:bytes/triangle}; was 110 B before a face made its other qualities' ports, a letter the ports that show its mesh, only when first asked for, and copies of a style's material stacks shared their items; 125 B before a letter made a quality's ports, and its style its bevel ports, only when first asked for: a letter before any mesh 29.8 → 13.3 KB; 57 B of a triangle is the meshes). Each side is one process per build, ours and the suite's at one size one after the other, so single runs vary by up to three times on the shared machine. The 0.32× / 0.32× / 0.24× measured on 2026-12-17 (the suite then 1.21 µs / 967 ns / 1.61 µs a triangle) did not come back on 2026-12-20: ten alternated pairs at 26 letters on one core (`taskset -c 7`, load 7), ours 457–1039 ns a triangle (5.5–12.5 ms, two more runs at 30–36 ms), the suite's 533–839 ns (6.7–10.5 ms), 0.80–1.34× pair by pair; the code of 2026-12-17 built and run alternately with today's took as long or longer (26 letters 9.0–17.3 ms against 5.8–18.0 ms, 1,000 letters 257–303 ms against 204–282 ms), so the suite's runs are the faster now. From 2026-12-17 every text benchmark built beside the installed-font listing that the start runs on a thread of its own (10–20 ms of fontconfig's work; a user's first build waits for the list instead): 26 letters took 14.9–21.0 ms beside it and 8.3–9.5 ms after it, alternated on one core at load 8–12. Where 26 letters' 6–8 ms go now: the first text attribute's screen font 0.8 ms, the letters' objects 0.9 ms, their outlines 0.2 ms, the meshes 4.2–6.1 ms (the caps' triangulation about 40 %, the face's offset, weld and union tests 30 %, the sides 27 %); profiled again on 2026-12-20 (20 fresh builds of 26 letters, load 11): the letters' set-up 30 % of the build, of it the first text attribute's screen font two fifths (that font is read with the outlines of its first 256 codes, of which the measurer uses only the advances), the meshes 70 %: the caps 36 % of them (the extraction of convex pieces 20 %), the sides 28 %, the face 23 % (the offsets' closeness tests about a third of the sides' and the face's share); counted with callgrind on 2026-12-20 (a fresh child's build, its calls alone: layout, fonts, letters, meshes; the counts repeat whatever the load): 36.7 M instructions before that day's cuts, 33.2 M after (the font reads' Mac Roman table and glyph locations 1.4 M fewer, storage written whole no longer zero-filled first 0.7 M, texture coordinates left as built without a copy or a walk 1.1 M, each offset edge's line set up once 0.4 M); of the 33.2 M the set-up is 17 % and the meshes 83 %: the screen font 2.1 M, half of it the busy pointer's pictures drawn the first time a font is read and 0.45 M its 256 glyphs' outlines (read for their advances alone it would save little, and lose the check of damaged glyphs, whose width is 0), the letters' objects 2.6 M; the caps 8.8 M (their convex pieces 7.1 M), the sides 7.6 M, the face 6.7 M (the offsets' closeness tests 3.2 M of the sides' and the face's). The installed-font listing the start runs on a thread of its own counts 62.7 M, almost twice the build: it is what made the 26-letter build beside it slower. Ten alternated rounds of fresh 26-letter builds on one core at load 12–13 (2026-12-20), before / after those cuts / the suite: best 1,112 / 912 / 1,163 ns a triangle, median 1,358 / 1,300 / 1,739 ns. Counted again later that day, 33.24 M to 30.87 M: the busy pointer's frames read one table of where their cells lie, worked out once a process (its pictures 1.04 M to 0.10 M), an offset's closeness test sets up an edge's normal only for a point beside the edge (the tests 2.13 to 1.85 M), the caps' ear test divides by nothing for the points it reads from the grid's cells (the convex pieces 7.05 to 6.65 M), a weld of close points sorts them once (2.22 to 1.84 M) and the bands' test of two corners at one position is inline (their stitching 1.94 to 1.56 M); of the 30.87 M the set-up 4.84 M (the screen font 1.21 M, the text's font 0.91 M, the letters' objects 2.56 M), the caps 8.44 M (their convex pieces 6.66 M), the sides 7.12 M, the face 6.36 M (the offsets 4.46 M of the sides' and the face's, their closeness tests 1.85 M and grids 1.07 M). Alternated fresh builds on one core (`taskset -c 13`, 2026-12-20), before / after those cuts / the suite, best / median ns a triangle: 26 letters 741 / 1,066, 681 / 931 and 1,094 / 1,295 (24 rounds, load 16–11: 0.68 / 0.82× before, 0.62 / 0.72× after); 1,000 letters 828 / 859, 642 / 819 and 1,191 / 1,377 (6 rounds, load 12–11: 0.69 / 0.62× before, 0.54 / 0.59× after). The goal of 0.3× is not met at any size: the meshes are 84 % of the count, spread over the caps' triangulation, the sides' rings and the face's offset and weld, none of them above a quarter. Counted again later on 2026-12-20 (the same count), 30.85 M to 29.95 M: a letter's face finds and turns its loops once, tests its edges' crossings inline and keeps the loops the union's test read (the face 6.35 to 5.86 M), the caps' point grid takes the room of its lists once (1.37 to 1.30 M) and a side ring's normals are made unit inline (the sides 7.12 to 6.76 M), the meshes the same byte for byte at 26, 1,000 and 10,000 letters; twelve alternated fresh 26-letter builds on one core (`taskset -c 13`, load 21–23), before / after / the suite, best 955 / 1,076 / 1,586 ns a triangle, median 1,278 / 1,344 / 1,797 (0.60 / 0.68× best, 0.71 / 0.75× median), and four of 1,000 letters (load 19–20) best 1,140 / 896 / 1,782, median 1,160 / 1,050 / 1,947: at that load the 3 % cut is within the spread of the rounds. Counted again later on 2026-12-20 (the same count), 29.87 M to 28.24 M: a mesh's vertices are added inline, a polygon's record is moved into its slot instead of copied and the caps take their room once (the polygons' records 1.34 to 0.84 M, the caps' placing 1.10 to 0.63 M), an offset's closeness grid tests its cells' edges inline and finds each edge's cells once (its queries 1.85 to 1.53 M, its making 1.07 to 0.85 M) and a face's test for crossing loops passes over pairs of edges whose heights do not meet (1.07 to 0.76 M); of the 28.24 M the set-up 4.77 M, the caps 7.94 M (their convex pieces 6.58 M), the sides 6.13 M, the face 5.22 M (the offsets 3.90 M of the sides' and the face's), the meshes the same byte for byte at 26, 1,000 and 10,000 letters; alternated fresh builds on one core (`taskset -c 13`), before / after / the suite, best / median ns a triangle: 26 letters 785 / 1,062, 751 / 1,190 and 1,130 / 1,687 (14 rounds, load 11–16), 1,000 letters 885 / 960, 831 / 930 and 1,319 / 1,405 (4 rounds, load 14–15); in more rounds at load 10–12, 26 letters (16 rounds) 792 / 1,038, 693 / 1,053 and 1,211 / 1,423 (0.65 / 0.73× before, 0.57 / 0.74× after), 1,000 letters (8 rounds) 702 / 773, 591 / 648 and 1,109 / 1,287 (0.63 / 0.60× before, 0.53 / 0.50× after): at 1,000 letters the after build was the faster in six rounds of eight, at 26 letters the medians are inside the spread of the rounds. Counted again later on 2026-12-20 (the same count), 28.30 M to 27.93 M: a weld sorts records of position and entry instead of entries read through their vertices (the welds 1.73 to 1.55 M), the caps' link index grows its lists in one step instead of an item at a time (the convex pieces 5.02 to 4.62 M), a mesh's new element is written in its slot and its indices checked with one comparison each (the records 0.84 to 0.76 M) and a compact point grid reads only the items of the rows a query covers (its reads 1.21 to 1.11 M); at 1,000 letters 957.0 to 943.2 M; the meshes the same byte for byte at 26, 1,000 and 10,000 letters. Alternated fresh builds on one core (`taskset -c 13`, load 15–18), before / after the first three of those / the suite, best / median ns a triangle: 26 letters 802 / 1,548, 1,048 / 1,278 and 1,282 / 1,747 (12 rounds), 1,000 letters 957 / 1,084, 901 / 1,014 and 1,508 / 1,605 (4 rounds): a cut of 1 % is far inside the spread of the rounds. The caps' weld of the face before its triangulation is needed, not a repeat of the face's own: it takes out the points the face doubles at sharp corners for the sides' creases, joins again the points that the face's rebuild from its loops' point lists gave copies of their own, and merges points that the union of crossing loops nudged apart by about the weld distance. The goal of 0.3× is not met at any size: the meshes are 83 % of the count, spread over the caps' triangulation, the sides' rings and offsets and the face's offset and weld
cjk_load|ff_text_fonts_bench|BM_FontLoadCjk_Ours BM_FontLoadCjk_OursEveryOutline BM_FontLoadCjk_FreeType BM_FontLoadCjk_TwentyCharacters|repeated loads {1}, FreeType {3} ({1/3}; was 1.6–2.4 s, 4–5×: a heap allocation per glyph on new pages, now glyphs packed into shared huge-page blocks) / {4} (was 10–14 ms: only the file ranges the text needs are read); every outline of the face built {2} ({2/3})
cjk_first_glyph|ff_text_fonts_bench|BM_FontLoadCjk_FirstGlyphFreshProcess/manual_time|{1} (was about 670 ms: the whole 19 MB file was read and the CFF table copied)
ten_letter_build|ff_exchange_bench|BM_TenLetterBuildAmongObjects/others:0 BM_TenLetterBuildAmongObjects/others:5000|{1} / {2} (was 3.7 ms / 1,495 ms: the out-of-memory rollback copied the whole scene before every build; it now logs what the build touches)
ten_thousand_characters|ff_exchange_bench|BM_TenThousandCharactersFreshProcess/iterations:1/manual_time BM_LetterMemory/1000/iterations:1|{1} / {1:again_s} s ({1:first/again}×), {1:peak_MB} MB peak, {1:bytes/triangle} bytes per Render triangle ({1:triangles@1e6} M triangles); `BM_LetterMemory` (1,000 characters, heap in use): {2:meshed_B/letter@1e3} KB a letter once meshed (were 72.3 KB; 79.9 KB before that)
installed_fonts|ff_text_bench|enumerateAndGroupInstalledFonts fontconfigListing|{1}; fontconfig's own listing {2}
shade_styles|ff_materials_bench|BM_Shade/0 BM_Shade/2 BM_Shade/7 BM_Shade/3|{1_rate} / {2_rate} / {3_rate} / {4_rate} samples/s
shader_bake|ff_materials_bench|BM_ShaderBake/0/0/0/real_time BM_ShaderBake/0/0/1/real_time BM_ShaderBake/1/0/0/real_time BM_ShaderBake/1/0/1/real_time BM_ShaderBake/2/0/0/real_time BM_ShaderBake/2/0/1/real_time|{1_rate} / {2_rate}, {3_rate} / {4_rate}, {5_rate} / {6_rate} samples/s
cloudy_noise|ff_materials_bench|BM_CloudyNoiseShader/0/1/process_time/real_time BM_CloudyNoiseShader/1/1/process_time/real_time BM_ReferenceImprovedNoiseFbm/5/1/process_time/real_time BM_ReferenceImprovedNoiseFbm/20/1/process_time/real_time BM_PerlinNoiseFbm/20/1/process_time/real_time|{1_rate} / {2_rate} samples/s; improved noise from Perlin's paper, same octaves, {3_rate}/s at 5 octaves, {4_rate}/s at 20 (ours {5_rate}/s)
image_load|ff_render_images_bench|BM_LoadOurs/0 BM_LoadOurs/1 BM_LoadAndResampleOurs BM_LoadFreeImage/0 BM_LoadFreeImage/1 BM_LoadAndRescaleFreeImage BM_LoadOursFreshPages/0 BM_LoadOursFreshPages/1|{1} / {2} / {3}; FreeImage alone {4} / {5} / {6} ({1/4} / {2/5} / {3/6}; were 1.23× / 1.56× / 1.21× while FreeImage's whole bitmap was converted afterwards, 3.6× / 5.3× / 3.2× before that: plain colour JPEGs and 8-bit RGB and RGBA PNGs are now decoded a few lines at a time straight into the float picture, the PNG filters undone with a pixel's bytes in one vector and two lines of Paeth's predictor side by side, and the resampling weighs a source line at a time with precomputed weights, the same floats bit for bit); into never-used memory {7} / {8} (the kernel's clearing of 256 MB of new pages). The ratios move with the machine: nine runs on one core at load 4.7–10.8 on 15 cores gave 0.60–1.07× / 0.70–1.10× / 0.55–0.88× (medians 0.79× / 0.75× / 0.78×), four more on 2026-12-20 at load 41–63 (`taskset -c 7`, five repetitions each) 0.54–0.77× / 0.66–0.91× / 0.65–0.85×; ours writes the 256 MB float picture, past the caches, and loses most when other programs load the memory
image_save|ff_render_images_bench|BM_SaveOurs/0 BM_SaveOurs/1 BM_SaveFreeImage/0 BM_SaveFreeImage/1|{1} / {2}; FreeImage alone {3} / {4} ({1/3} / {2/4}; the JPEG 1.20–1.53× while the picture went into FreeImage's 24-bit bitmap, which FreeImage copied line by line into the codec: the codec now takes the picture's lines itself, eight at a time, four bytes a pixel, the file the same byte for byte; earlier 1.17× / 8.6×). The JPEG's time is the codec's about two thirds, reading the 256 MB float picture one third (the peer reads its 48 MB bitmap), so the ratio moves with the memory load of the shared machine: the former saver and this one run by turns on one core at load 17 gave 1.42× and 1.42× against 1.19× and 0.98×, and eight runs of this one at load 10–18 0.78–1.37× (median 1.12×)
closest_hit|ff_render_raytrace_bench|BM_KdClosestHit/200000 BM_KdClosestHitCoherent/200000 BM_EmbreeIntersect1/200000 BM_EmbreeIntersect1Coherent/200000 BM_KdClosestHit/1000000 BM_KdClosestHitCoherent/1000000 BM_EmbreeIntersect1/1000000 BM_EmbreeIntersect1Coherent/1000000 BM_KdClosestHit/2000 BM_KdClosestHitCoherent/2000 BM_EmbreeIntersect1/2000 BM_EmbreeIntersect1Coherent/2000 BM_KdClosestHit/5000000 BM_KdClosestHitCoherent/5000000 BM_EmbreeIntersect1/5000000 BM_EmbreeIntersect1Coherent/5000000|2,000 (a title) {9:Mrays/s} / {10:Mrays/s} M rays/s, Embree 3 `rtcIntersect1` {11:Mrays/s} / {12:Mrays/s} M rays/s in the same run ({11/9} / {12/10} of its rate); 200 k {1:Mrays/s} / {2:Mrays/s} against {3:Mrays/s} / {4:Mrays/s} ({3/1} / {4/2}); 1 M {5:Mrays/s} / {6:Mrays/s} against {7:Mrays/s} / {8:Mrays/s} ({7/5} / {8/6}); 5 M {13:Mrays/s} / {14:Mrays/s} against {15:Mrays/s} / {16:Mrays/s} ({15/13} / {16/14}). The AVX2 walk now compiles inside its entry point, which had stored the start for it and saved the registers a second time, and the choice of walk is read inline in every cast (the same operations, the same hits): instructions a cast at 2,000 triangles (callgrind, the cast and below, two whole passes of the benchmark's 65,536 rays) random / camera rays 1,288 / 1,085 before, 1,241 / 1,037 after; eight alternated rounds on one core (`taskset -c 12`, load 17.5–19.2), medians of ours over Embree's rate 0.619 / 0.560 before, 0.647 / 0.572 after, best M rays/s 2.98 / 4.13 before, 3.11 / 4.29 after (Embree's best 4.43–4.44 / 6.94–7.05). The walk then takes the near sides of the child boxes from the inverse direction's sign bits, read at once, instead of a comparison an axis (the same sides): 1,241 / 1,037 before, 1,220 / 1,014 after; sixteen alternated rounds (load 10.8–21.0) 0.626 / 0.588 before, 0.716 / 0.590 after. Of a camera ray's 1,014 instructions the walk and its entry point take 751, the scene level (the cast's set-up, the object's lookup and checks, the hit's object box) 227 and the hierarchy's checks of the ray 35. Where the processor has AVX2 the hierarchy's entry point now runs on the lanes of one vector and makes its own inverse direction, and an unlimited ray at a scene of one object no longer divides for the scene tree it does not walk (the same start, the same visits, the same hits): instructions a cast at 2,000 triangles (callgrind, the cast and below) random / camera rays 1,345 / 1,144 before, 1,291 / 1,084 after (the camera rays counted over 4.7 passes of the picture's 65,536 rays; the 1,004 below counted a shorter run, whose rays are not the picture's average); ten alternated rounds on one core (`taskset -c 12`, load 22–23) did not resolve it: medians of ours over Embree's rate 0.639 / 0.527 before, 0.644 / 0.524 after. Tried and not kept: no fetching ahead in hierarchies under 256 KB (2,000 triangles: 80 KB of packs, more than a first-level cache) took the counts to 1,212 / 1,025, but in six alternated rounds at load 19–22 random rays came out at 0.642 of Embree's rate against 0.674 with the fetches (camera rays 0.573 against 0.550). Earlier, an unlimited ray at a scene of one object came to go straight to the object without the scene tree's test of its box (the object's hierarchy tests its own, larger root box at once), the hierarchy's entry point and the object box check after the walk take the vector unit's minima and maxima instead of branches on the ray's place, the walk orders two entered children and picks a prefetch's address by masks, and the AVX2 walk places three or more entered children on its stack by counting the farther ones instead of by insertion (the same visits, the same hits); a ray whose origin or direction is not finite meets nothing (a NaN passed every lane of a leaf's triangle test, its padding too, whose element read as 2³¹ − 1 sent the element box test far past the mesh's boxes, and the cast crashed). Instructions a cast at 2,000 triangles (callgrind, the cast and below), random / camera rays: 1,380 / 1,131 before, 1,304 / 1,035 after the shortcut and the entry point, 1,356 / 1,079 with the masks (more instructions, fewer mispredicted branches), 1,344 / 1,004 with the counting; alternated on one core (`taskset -c 12`, each run ours and Embree's in one process), medians of ours over Embree's rate: 0.567 / 0.539 before, 0.620 / 0.569 after the first two, 0.659 / 0.601 with the masks (20 rounds each, load 18–21), and in two runs of 16 rounds at load 27–29 0.625 / 0.535 and 0.637 / 0.551 with the masks against 0.635 / 0.549 and 0.649 / 0.567 with the counting; at this load one round differs from the next by up to 30 %. Where a 2,000-triangle ray's time goes after the masks (perf), random / camera rays: the walk 72 % / 63 %, the entry point 8 % / 11 %, the scene level 13 % / 16 %, the benchmark's own ray 2 % / 5 %. Not tried: leaf packs of eight lanes side by side, which would spare the AVX2 triangle test its nine lane inserts a step (this machine's processor, a first-generation EPYC, splits every eight-lane operation in two, so an eight-lane load costs about what the four-lane load and insert it replaces cost: some fifteen of 1,300 instructions a ray), and an entry point in single precision (its rounding grows with the origin's distance and passes the pad around the root box for far origins, which the exact tests cast from). Earlier, a scene of one object came to be entered at its box and cast at the object without the scene tree's leaf walk, and the hierarchy's entry point is written out axis by axis instead of in loops over arrays on the stack (the same operations, the same hits): instructions a cast at 2,000 triangles, random rays (callgrind, the cast and below), 1,497 before, 1,451 after the first, 1,387 after both; thread CPU time of batches of 4,096 rays alternating with the code before in one process (400 pairs, `taskset -c 9`, load 27–36 on 15 cores), lower quartiles after / before 0.99 and 0.98 for random rays, 0.96 and 0.97 for camera rays, 1.00 and 1.01 at 200 k, where the same comparison of two identical paths differed by up to 1.7 %. Not taken: no prefetching in hierarchies under 512 KB (0.99 / 0.94–0.98 at load 63, within that noise; prefetch variants were not taken before either) and the inverse direction's x and y in one two-lane division (0.99 / 0.99 at load 34). Where a 2,000-triangle ray's time goes after these (perf): random rays the walk 66 %, the hierarchy's entry point 9 %, the scene level (the scene box test and the inverse direction, the object's lookup and checks, its box) 18 %, the benchmark's own ray 4 %; camera rays 61 %, 11 %, 21 % and 4 % (a sixth of the scene level's own time waits on the inverse direction's three divisions). Counted in the walk, a ray at 2,000 triangles takes 3.3 node steps (nodes that let the ray into none of their children 0.18, one 1.18, two 1.10, three or more 0.85), 1.6 leaves of one eight-triangle step each and keeps 0.93 hits (camera rays 3.1 node steps, 1.3 leaves, 0.62 hits); at 200 k random rays 6.0 node steps and 1.6 leaves of 2.6 steps each. In a ray-traced frame of the title (`ffdev render --raytrace examples/title.vlscene "|CamAlt1" 1280 720`, one thread, `taskset -c 10`, six alternated runs at load 28–31), the camera placed once a frame instead of once a sample took the frame from 1.94–2.46 s (median 2.2 s) to 0.84–1.29 s (median 1.07 s), the picture the same byte for byte; of the frame that is left (perf, 640 × 360), the casts 33 %: the scene tree and the objects' walks 10 %, the hit's surface 17 % (11 % of the frame the hit object's mesh asked for through its port's up-to-date check, hit by hit), and the shading 29 % (8 % of the frame the element's material stack asked for through the same check); the anti-aliasing's pairwise comparison of a pixel's four corner colours took 3.5 % of that frame and now 0.4 %, pixels whose corners are alike skipping it (the frame's instructions at 640 × 360, callgrind, 938.9 M to 875.1 M, the picture the same byte for byte). Hierarchies of up to 32,768 elements keep to leaves of eight (both shapes in one process, their batches of rays taking turns, thread CPU time, load 10–14: 2,000 triangles random / camera rays 1.08 / 1.10 times the rate of leaves of up to 24, 20,000 1.02 / 1.08; at 60,000 and 200,000 random rays 6–7 % slower, so larger meshes keep the larger leaves), the hit's object box check is inline in the cast (1–2 % at 2,000), and the walk passes a box by only beyond a hit's distance and the element test's rounding from a far origin (a fault the smaller leaves showed: a triangle test 3e4 units away rounds by more than the pad around the boxes, so an element just behind the one kept came out nearer and was passed by, where a test of every element keeps it; the wider pruning costs nothing measurable, 0.99–1.01 at 2,000 and 200,000 in one process). Before and after alternated on one core (eight rounds, load 13.5–14, best / median M rays/s): 2,000 triangles random 3.59 / 3.03 to 4.14 / 3.40, camera 5.28 / 4.40 to 7.18 / 4.81, Embree 7.35 / 6.66 and 11.2 / 10.0 (medians 0.45× / 0.44× before, 0.51× / 0.48× after; the 0.58× for camera rays this row gave before did not come back in these runs). Where a 2,000-triangle ray's time went before the one-object shortcut (perf, random rays): the walk 61 %, the hierarchy's entry point 10 %, the scene level (the scene tree's one leaf and its slab test, the object's checks and its box) about 20 %, the benchmark's own ray 3 %; casting at the object without the scene tree was 6 % / 11 % faster. Not taken: a pre-test failing a step's triangles before the division (within the noise) and the entry point's loops unrolled (±1 %). The walk's element box shortcut is inlined into each walk: called from the AVX2 walk as a function of its own, its SSE instructions ran with the eight-lane registers' upper halves not cleared and waited on them (alternated rounds on one core, best M rays/s random / camera before and after: 2,000 triangles 3.94 / 5.20 to 4.32 / 5.97 at load 4.5 and 4.24 / 6.14 to 4.55 / 6.61 at load 7–13, Embree 7.85–8.11 / 11.9–12.1 in the same runs; 200 k 2.00 / 3.64 to 2.28 / 4.53; 1 M 1.26 / 4.14 to 1.55 / 4.42; 5 M, where the walk waits on memory, within the noise). Where a ray's time went at 2,000 triangles with leaves of up to 24 (random rays, one core, counted and timed apart): 2.7 node steps, 1.5 leaves of 3.3 eight-triangle steps in all and 0.9 hits kept a ray; the walk takes about 150 ns of a 215 ns cast, the hierarchy's entry point in double precision about 30 ns (most of it the three divisions of the inverse direction) and the scene level (the scene tree's one leaf, the object's checks, the hit's object box) about 35 ns, against Embree's 120–135 ns for its whole cast. Leaves of up to eight elements everywhere, or a node weighed as one eight-triangle step as the collapse weighs it, cast 3–8 % faster at 200 k in the runs of that session but built 5–10 % slower there, and were not taken (the leaves of eight now kept to hierarchies of up to 32,768 elements, whose builds take a few milliseconds). Before, 0.57–0.72× / 0.54–0.64× at 200 k with leaves of up to four elements. An eight-wide box hierarchy whose nodes test their eight boxes in one AVX2 step with fused multiply-adds where the processor has them (two SSE steps elsewhere), and whose leaves hold up to 24 elements where a node's step, which waits on memory, would cost more than the leaf's triangle tests eight at a time; the binary tree is collapsed into eight-wide nodes by the least estimated cost (node steps and eight-triangle steps weighed by box area), which halves the nodes (4,538 to 2,133 at 200 k; they had 3.5 children on average, 61 % of them two) against the earlier largest-child-first collapse: 0.66× / 0.68× at 200 k and 0.82× / 0.99× at 1 M before, in the same alternated runs; of elements at the same distance the one of the larger index is kept, so the hierarchy's shape never decides. Around the walk, the hit's element box check and the walk's entry point no longer branch on unpredictable comparisons, a ray's origin and direction are read without a load across the two (it stalled on a ray just stored), and a hit without its surface fills no surface record: camera rays at 200 k went from 0.66–0.89× to 0.70–0.95× of Embree's rate (six alternated pairs at load 15–21; random rays 0.80–1.12× / 0.93–1.24×)
ray_structure|ff_render_raytrace_bench|BM_KdTreeBuild/200000 BM_KdTreeBuild/1000000 BM_EmbreeCommit/200000/1 BM_EmbreeCommit/1000000/1|one thread {1} / {2} CPU, Embree 3 `rtcCommitScene` on the same meshes in the same run {3} / {4} ({1/3} / {2/4}); six threads at 1 M, measured apart (`taskset -c 2-7`, `OMP_NUM_THREADS` 6 against 1, five alternated runs): 90–99 ms against 302–329 ms on a quiet machine, 3.2–3.6× one thread; at load 17–19 on 8 cores 421–542 ms against 311–386 ms. The build's parallel parts take the user's thread count, else the processors idle when it starts (before that 648–1412 ms against 420–449 ms, its waiting threads spinning on busy processors); the binning, exchange and leaves run on every thread, the same structure on any number of threads
first_ray_structure|ff_render_raytrace_bench|BM_FirstRayTree/200000 BM_FirstRayTree/1000000 BM_EmbreeCommit/200000/1 BM_EmbreeCommit/1000000/1|{1} / {2} vs Embree's commit {3} / {4} in the same run ({1/3} / {2/4}); before the faster build 195 ms and 1.11 s (3.5× / 3.2×)
first_ray_structure_fresh|ff_render_raytrace_bench|BM_FirstRayStructureFreshProcess/200000/1/iterations:6/manual_time BM_FirstRayStructureFreshProcess/1000000/1/iterations:6/manual_time BM_FirstRayStructureFreshProcess/5000000/1/iterations:6/manual_time BM_FirstRayStructureFreshProcess/200000/5/iterations:6/manual_time BM_FirstRayStructureFreshProcess/1000000/5/iterations:6/manual_time BM_FirstRayStructureFreshProcess/5000000/5/iterations:6/manual_time|one thread {1} / {2} / {3} against Embree's first commit {1:embree_ms} / {2:embree_ms} / {3:embree_ms} ms (ratio {1:ratio} / {2:ratio} / {3:ratio}, at most {1:ratio_max} / {2:ratio_max} / {3:ratio_max}), page faults {1:faults} / {2:faults} / {3:faults} against {1:embree_faults} / {2:embree_faults} / {3:embree_faults}; five threads {4} / {5} / {6} against {4:embree_ms} / {5:embree_ms} / {6:embree_ms} ms (ratio {4:ratio} / {5:ratio} / {6:ratio}, at most {4:ratio_max} / {5:ratio_max} / {6:ratio_max}), page faults {4:faults} / {5:faults} / {6:faults} against {4:embree_faults} / {5:embree_faults} / {6:embree_faults}; at 200 k / 1 M / 5 M triangles, six fresh processes each, ours and Embree's taking turns on as many threads (Embree's device is made with `threads=N`, ours runs with `OMP_NUM_THREADS=N`). Two runs of this row the same day, at load 5.2–8.3 and 5.9–11.4, gave one thread 0.96 / 0.89 / 0.90 and 2.47 / 1.31 / 1.09, five threads 1.61 / 1.75 / 1.76 and 2.09 / 2.06 / 1.41: on a shared machine the ratio moves with the load more than with any change. On five threads the splitting is most of ours (1 M, a fresh child's own phases timed apart at load 7–9 beside a sanitizer test run: element boxes 19–26 ms, splitting 127–168 ms, the collapse's weighing 8–10 ms on one thread, gathering 13–17 ms, leaves 18–19 ms; on one thread the splitting took 365–445 ms), with about 1,000 page faults more than on one thread, and our five-thread builds spread widely from one fresh process to the next (at most 2.7–3.2× Embree's in the same runs) where Embree's stay within a few per cent; splitting subtrees as tasks two levels deeper made it slower (1.72–2.38 against 1.52–1.77). Since then each half a large node splits as a task writes a list of its own, put in place once the whole tree is split (each node moved once, where it was copied once for every level of tasks above it), and no thread waits on its own two halves while other subtrees are left: own driver, fresh children alternated at load 6–16, five threads, before / after, min / median, 1 M 196–230 / 324–381 ms against 153–183 / 268–294 ms (Embree 127–132 / 154–162 ms), 200 k 33 / 38 against 28 / 31 ms (Embree 22 / 26), 5 M 1,220 / 1,323 against 933 / 1,092 ms, the hierarchy the same byte for byte; this row's five-thread benchmarks run for the code before and then after, at load 3.8–5.8, gave ratios 1.54 / 1.91 / 1.88 against 0.99 / 1.39 / 0.96 (Embree's 5 M median 725 ms in the first run and 1,355 ms in the second); four, six, eight or sixteen levels of tasks gave the same within the noise. Every step of the build run as tasks of one team (one parallel region where there were five, whose ends each wait for the whole team: a child's gathering took 0.2 ms in one run and 9–46 ms in others at load 18) was faster at load 15–18 and slower at load 8–10 (5 M 1.52 s against 1.17 s), not taken. The splitting now puts an element into its three bins with one eight-lane minimum of its box and negated maxima, weighs the three axes' cuts side by side, takes the halves' boxes from their bins and gathers only their centres' boxes, and the leaves' triangles are written in the mesh's own element order: four alternated runs at load 6–17, before / after, 0.63–0.86 / 0.54–0.61 at 200 k and 1.09–1.33 / 0.89–1.13 at 1 M (the machine shared and loaded: the ratio at 1 M grows with the load), the splitting's processor time at 1 M from about 200 to 150 ms, the hierarchy and the pictures unchanged byte for byte. What is left at 1 M: the splitting, then the leaves (25–35 ms), the element boxes in double precision (about 20 ms, 48 MB of new pages) and the elements' list (about 20 ms). (Before that the hierarchy's block came to take the pages its build's element list already wrote, about 50 MB fewer new pages at 1 M, and a mesh of one triangle an element keeps no list of where each element's triangles start: three alternated runs at load 10–13, before / after, 0.87–1.08 / 0.64–0.72 at 200 k and 1.49–1.55 / 1.08–1.14 at 1 M. Same session and load, own driver alternating the children: before the mesh was made outside the timing, with the render mesh's evaluation inside the timing as `BM_FirstRayTree` still has it, 200 k 364–722 ms against Embree 150–204 ms and 1 M 5.0–10.0 s against 1.4–2.6 s; now, the mesh made first, 200 k 110–296 ms against 73–131 ms and 1 M 0.39–1.06 s against 0.50–0.78 s. What is left is fresh memory: the kernel's clearing of new huge pages and its compaction to find them take over half the child's time, our build in a process's second round is 0.6× Embree's commit at 1 M, and our best fresh run beat Embree's; without huge pages our first build took 1.1–2.2 s with 26,000 faults)
fragment_lists|ff_render_software_bench|BM_FragmentRasterizer/1/0/1/iterations:2/real_time BM_FragmentRasterizer/3/0/1/iterations:2/real_time BM_FragmentRasterizer/5/0/1/iterations:2/real_time BM_FragmentRasterizer/1/0/4/iterations:2/real_time BM_FragmentRasterizer/3/0/4/iterations:2/real_time BM_FragmentRasterizer/5/0/4/iterations:2/real_time|{1} / {2} / {3}; {4} / {5} / {6} ({1:fragments@1e6} / {2:fragments@1e6} / {3:fragments@1e6} M fragments)
fragment_lists_transparent|ff_render_software_bench|BM_FragmentRasterizer/1/1/1/iterations:2/real_time BM_FragmentRasterizer/3/1/1/iterations:2/real_time BM_FragmentRasterizer/5/1/1/iterations:2/real_time BM_FragmentRasterizer/1/1/4/iterations:2/real_time BM_FragmentRasterizer/3/1/4/iterations:2/real_time BM_FragmentRasterizer/5/1/4/iterations:2/real_time|{1} / {2} / {3}; {4} / {5} / {6}
software_frame|ff_render_software_bench|BM_SoftwareFrame/1/1/iterations:1/real_time BM_SoftwareFrame/3/1/iterations:1/real_time BM_SoftwareFrame/1/0/iterations:1/real_time BM_SoftwareFrame/3/0/iterations:1/real_time|{1} / {2}; {3} / {4}
rasterizer_setup|ff_render_software_bench|BM_FragmentRasterizerSetup/1920/iterations:3 BM_FragmentRasterizerSetup/32/iterations:3|{1} / {2} (was 106 / 100 ms: the object was asked for each polygon's stack, and triangles between sample centres had their weights worked out and were binned)
letters_fragments|ff_render_software_bench|BM_TextFragments/1/0/0/iterations:2/real_time BM_TextFragments/3/0/0/iterations:2/real_time BM_TextFragments/5/0/0/iterations:2/real_time BM_TextFragments/1/1/0/iterations:2/real_time BM_TextFragments/3/1/0/iterations:2/real_time BM_TextFragments/5/1/0/iterations:2/real_time|{1} / {2} / {3} ({1:fragments@1e6} / {2:fragments@1e6} / {3:fragments@1e6} M fragments); {4} / {5} / {6}; peak {3:peakMB} MB
letters_frame|ff_render_software_bench|BM_TextFrame/1/1/iterations:1/real_time BM_TextFrame/3/1/iterations:1/real_time BM_TextFrame/1/0/iterations:1/real_time BM_TextFrame/3/0/iterations:1/real_time|{1} / {2}; {3} / {4}
box_filter_1080|ff_render_effects_bench|BM_BoxFilter/1920/1080/10 BM_BoxFilter/1920/1080/40 BM_BoxFilter/1920/1080/165 BM_BoxFilter/1920/1080/640|{1} / {2} / {3} / {4} (flat in its size); ImageMagick's box mean 3×3 / 9×9 / 33×33, measured apart: 0.5 / 1.9 / 12.3 s
blur_1080|ff_render_effects_bench|BM_GaussianBlur/1920/1080/10 BM_GaussianBlur/1920/1080/20 BM_GaussianBlur/1920/1080/40 BM_SummedAreaTableBuild/1024 BM_SummedAreaTableBuild/4096|{1} / {2} / {3}; {4} / {5} (fresh memory dominates the larger table)
filters_4096|ff_render_effects_bench|BM_BoxFilter/4096/4096/10 BM_BoxFilter/4096/4096/165 BM_BoxFilter/4096/4096/640 BM_GaussianBlur/4096/4096/10 BM_GaussianBlur/4096/4096/20|{1} / {2} / {3}; {4} / {5}
title_png|ff_render_output_bench|BM_TitleToPng/1/1/iterations:2/real_time BM_TitleToPng/1/0/iterations:2/real_time BM_TitleToPng/2/0/iterations:2/real_time|{1} / {2}; {3} (9 passes of the GLSL program, llvmpipe on all cores)
title_144_passes|ff_render_output_bench|BM_Title144Passes/iterations:1/real_time|{1} for the 144 passes
viewport_letters|ff_render_output_bench|BM_ViewportHundredLetters/iterations:10/real_time|{1:fps} frames/s on llvmpipe ({1_wall}, {1_cpu} CPU)
material_textures|ff_render_output_bench|BM_MaterialTexturesForAFrame/0 BM_MaterialTexturesForAFrame/1|{1} / {2}
movies|ff_render_images_bench|BM_ReaderSequentialFrames/real_time BM_CacheSequentialFrames/real_time BM_AviWriteFrames/0 BM_AviWriteFrames/1|{1_rate} / {2_rate} frames/s; {3_rate} / {4_rate} frames/s
pick_boxes|ff_objects_bench|BM_PickAmongThousandObjects|{1}
sphere_mesh|ff_objects_bench|BM_BuildSphere/20 BM_BuildSphere/50|{1} / {2}
torus_mesh|ff_objects_bench|BM_BuildTorus/20 BM_BuildTorus/50|{1} / {2}
notched_outline|ff_objects_bench|BM_OffsetNotchedBar/8 BM_OffsetNotchedBar/64|{1} / {2}
notched_bar|ff_objects_bench|BM_OffsetNotchedBar/24 BM_OffsetNotchedBar/249 BM_OffsetNotchedBar/1023|{1} / {2} / {3} (was 87 µs / 3.7 ms / 61 ms)
track_frame|ff_anim_bench|BM_ScrubCharacters/1000 BM_ScrubFragments/5000|{1} / {2} per frame (was 5.6–8.4 / 14.1 ms: no re-attaching of members already in place, the generator's draw in closed form)
track_recompute|ff_anim_bench|BM_TrackRecompute/1000 BM_TrackRecompute/10000 BM_PoseRecompute/1000 BM_PoseRecompute/10000 BM_TransitionRecompute/1000 BM_TransitionRecompute/10000|{1} / {2}; {3} / {4}; {5} / {6}
track_members|ff_anim_bench|BM_ReadTrackMembers/10000 BM_ReadTrackMembers/100000|{1} / {2} (was quadratic: each line searched the list read so far; the rest of the growth is the allocator and caches of a 100 k-object scene)
launch_order|ff_anim_bench|BM_SpatialLaunchOrder/1000 BM_SpatialLaunchOrder/10000 BM_SpatialLaunchOrderQuadratic/10000|{1} / {2} (the quadratic selection sort it replaces: {3} at 10 k)
idle_pass|ff_toolkit_bench|BM_IdlePassNothingFlagged|{1}
event_dispatch|ff_toolkit_bench|BM_EventDispatch|{1_rate} events/s
thousand_labels|ff_toolkit_bench|BM_ThousandLabels|{1}
frame_repaint|ff_toolkit_bench|BM_FrameWindowFullRepaint|{1} CPU ({1_wall} wall)
swatch_ball|ff_project_bench|BM_MaterialBallThumbnail/kind:0 BM_MaterialBallThumbnail/kind:1 BM_MaterialBallThumbnail/kind:2 BM_DragOfAHundredSteps/kind:0/styles:1 BM_DragOfAHundredSteps/kind:0/styles:10 BM_DragOfAHundredSteps/kind:0/styles:50|{1} / {2} / {3} CPU; drag {4} / {5} / {6} CPU in all, {4:files_in_drag} files written during the drag, {4:files_at_release} / {5:files_at_release} / {6:files_at_release} at the release
swatch_bin_redraw|ff_project_bench|BM_LoadAndRedrawABinOf200|{1} CPU
object_controls|ff_app_panels_bench|BM_OpenObjectControls BM_DepthDragStep/1 BM_DepthDragStep/100 BM_DepthDragStep/1000|{1} / {2}, {3}, {4} (about {4_each} a character)
flag_panes|ff_app_panels_bench|BM_FlagSliderStep/50/100 BM_FlagClothAtIdle/10/0 BM_FlagClothAtIdle/30/0 BM_FlagClothAtIdle/50/0 BM_FlagClothAtIdle/10/25 BM_FlagClothAtIdle/30/25 BM_FlagClothAtIdle/50/25 BM_FlagClothAtIdle/10/100 BM_FlagClothAtIdle/30/100 BM_FlagClothAtIdle/50/100|a step {1} CPU at the largest size and pre-roll (the cloth waits for the idle pass) / at idle {2}, {3}, {4} (no pre-roll), {5}, {6}, {7} (2.5 s), {8}, {9}, {10} CPU (10 s)
object_list_rebuild|ff_app_anim_panels_bench|BM_RebuildFlat/500 BM_RebuildFlat/5000 BM_RebuildChains/500 BM_RebuildChains/5000|flat {1} / {2}, chains {3} / {4} (linear: no walk of a subtree per row)
object_list_drop|ff_app_anim_panels_bench|BM_DropTenRowsOverPoses/1000/50/iterations:20 BM_DropTenRowsOverPoses/1000/5/iterations:20 BM_DropUndoLevel/1000/50/iterations:20 BM_DropUndoLevel/1000/5/iterations:20|{1} / {2} CPU, of which the undo level {3} / {4} (were 5.3 s / 395 ms CPU while each row had its own pass over the poses, every pose shown and recomputed once per row: now a pose is shown, adjusted and recomputed once for all the moved rows, with the same saved result; 8.6 s / 705 ms before that, while every evaluation of the track re-attached its members one by one)
forces_gust|ff_app_anim_panels_bench|BM_ChooseGustyVariable/10000 BM_ChooseGustyVariable/100000 BM_WindSpeedAtEveryFrame/10000 BM_WindSpeedAtEveryFrame/100000|{1} / {2}; {3} / {4}
timeline_segments|ff_app_anim_panels_bench|BM_TimeScrollBarOverTenThousandSegments BM_PlaybackTickFiveHundredRowsOfAHundredBars BM_HatchCrawlOfAThousandSelectedBars BM_ShortenAThousandLabelsInTheLabelFont BM_SortARowOfAThousandSegments|{1}; {2}; {3}; {4}; {5}
EOF
)

usage() {
    awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
    exit 2
}

build=$top/build/release
build_programs=1
readme=$top/docs/benchmarks.md
repetitions=3
dry_run=0
check=0
wanted=()
while [ $# -gt 0 ]; do
    case "$1" in
        --build)
            build=${2:?}
            shift 2
            ;;
        --repetitions)
            repetitions=${2:?}
            shift 2
            ;;
        --dry-run)
            dry_run=1
            shift
            ;;
        --no-build)
            build_programs=0
            shift
            ;;
        --page)
            readme=${2:?}
            shift 2
            ;;
        --list)
            echo "$FIGURES" | awk -F'|' '{ printf "%-26s %-26s %s\n", $1, $2, $3 }'
            exit 0
            ;;
        --check)
            check=1
            shift
            ;;
        --all)
            mapfile -t wanted < <(echo "$FIGURES" | cut -d'|' -f1)
            shift
            ;;
        -h | --help) usage ;;
        -*) usage ;;
        *)
            wanted+=("$1")
            shift
            ;;
    esac
done
[ -f "$readme" ] || {
    echo "bench_figures: no $readme" >&2
    exit 2
}

# The page's table against this script's: every row of the table marked with a key the script
# knows, every key with one row, and every benchmark the script names registered in bench/.
if [ "$check" = 1 ]; then
    FIGURES=$FIGURES python3 - "$readme" "$top/bench" <<'PY'
import os, pathlib, re, sys

readme, bench = sys.argv[1], pathlib.Path(sys.argv[2])
figures = [line.split("|", 3) for line in os.environ["FIGURES"].splitlines() if line]
keys = [f[0] for f in figures]
problems = [f"the script knows {k} twice" for k in sorted({k for k in keys if keys.count(k) > 1})]
text = open(readme, encoding="utf-8").read()
section = re.search(r"^#+ Benchmark figures\n(.*?)(?=^#|\Z)", text, re.M | re.S)
if section is None:
    sys.exit(f"bench_figures: {readme} has no \"Benchmark figures\" section")
rows = [r for r in section.group(1).splitlines() if r.startswith("| ")][1:]  # past the heading
marked = {}
for row in rows:
    found = re.findall(r"<!-- fig:([^ ]+) -->", row)
    if len(found) != 1:
        problems.append(f"a row with {len(found)} keys: {row[:90]}")
        continue
    if found[0] not in keys:
        problems.append(f"a row with a key the script does not know: {found[0]}")
    marked[found[0]] = marked.get(found[0], 0) + 1
for key in keys:
    if marked.get(key, 0) != 1:
        problems.append(f"{key}: the table has {marked.get(key, 0)} rows marked <!-- fig:{key} -->")
# A benchmark's family name (before its arguments, without template arguments) as registered.
registered = set()
for source in bench.rglob("*_bench.cpp"):
    registered.update(re.findall(r"BENCHMARK\w*\(\s*(\w+)", source.read_text(encoding="utf-8")))
for key, _, names, _ in figures:
    for name in names.split():
        family = re.split(r"[/<]", name, maxsplit=1)[0]
        if family not in registered:
            problems.append(f"{key}: no benchmark {family} in bench/")
for p in problems:
    print(f"bench_figures: {p}", file=sys.stderr)
sys.exit(1 if problems else 0)
PY
    exit $?
fi

[ ${#wanted[@]} -gt 0 ] || usage
case "$repetitions" in
    '' | *[!0-9]* | 0)
        echo "bench_figures: --repetitions wants a positive whole number" >&2
        exit 2
        ;;
esac

# The chosen rows: a key names one, a benchmark program all of its own.
chosen=$(echo "$FIGURES" | awk -F'|' -v names="${wanted[*]}" '
    BEGIN { n = split(names, list, " "); for (i = 1; i <= n; i++) want[list[i]] = 1 }
    ($1 in want) || ($2 in want) { print; seen[$1] = 1; seen[$2] = 1 }
    END { for (w in want) if (!(w in seen)) { print "bench_figures: no figure or benchmark " w > "/dev/stderr"; bad = 1 }
          exit bad }')

programs=$(echo "$chosen" | cut -d'|' -f2 | sort -u)
if [ "$build_programs" = 1 ]; then
    if [ ! -f "$build/build.ninja" ]; then
        cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFF_BENCH=ON -DFF_WERROR=ON \
            -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
    fi
    # shellcheck disable=SC2086  # one target per word
    cmake --build "$build" -j "${FF_JOBS:-2}" --target $programs >/dev/null
fi

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for program in $programs; do
    # Our benchmarks and their peers in one process, interleaved by the library's own order.
    names=$(echo "$chosen" | awk -F'|' -v p="$program" '$2 == p { n = split($3, b, " "); for (i = 1; i <= n; i++) print b[i] }' |
        sort -u | sed 's/[][\\.^$*+?(){}|]/\\&/g' | paste -sd'|')
    [ -x "$build/bench/$program" ] || {
        echo "bench_figures: no $build/bench/$program to run" >&2
        exit 2
    }
    echo "bench_figures: running $program ($repetitions repetitions)" >&2
    # A figure measured while the machine is busy says so: the load is read before and after.
    cut -d' ' -f1 /proc/loadavg >"$results/$program.load"
    "$build/bench/$program" --benchmark_filter="^($names)\$" \
        --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
        --benchmark_format=json >"$results/$program.json"
    cut -d' ' -f1 /proc/loadavg >>"$results/$program.load"
done

# The build the figures come from, named in each row ("Release build").
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
CHOSEN=$chosen BUILD_TYPE=$build_type python3 - "$results" "$dry_run" "$(date -u +%Y-%m-%d)" "$(getconf _NPROCESSORS_ONLN)" "$readme" <<'PY'
import json, os, re, sys

results, dry_run, today, cores, readme = sys.argv[1], sys.argv[2] == "1", sys.argv[3], sys.argv[4], sys.argv[5]
chosen = [line.split("|", 3) for line in os.environ["CHOSEN"].splitlines() if line]
SCALES = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
# What a run reports besides its own counters.
REPORTED = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations",
            "real_time", "cpu_time", "time_unit", "aggregate_name", "aggregate_unit", "family_index",
            "per_family_instance_index", "items_per_second", "bytes_per_second", "label", "error_occurred",
            "error_message"}


def medians(program):
    try:
        with open(f"{results}/{program}.json") as f:
            runs = json.load(f)["benchmarks"]
    except (OSError, ValueError, KeyError):
        print(f"bench_figures: {program} gave no report", file=sys.stderr)
        return {}
    out = {}
    for run in runs:
        # With one repetition the library reports the run itself, with more their aggregates.
        if run.get("aggregate_name", "median") != "median" or run.get("error_occurred"):
            continue
        out[run.get("run_name", run["name"])] = run
    return out


def shown(secs):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6), ("ns", 1e-9)):
        if secs >= scale or unit == "ns":
            v = secs / scale
            return (f"{v:.3g}" if v < 1000 else f"{v:,.0f}") + " " + unit


def number(v):
    return f"{v:.3g}" if abs(v) < 1000 else f"{v:,.0f}"


def rate(v, unit=""):
    for prefix, scale in (("G", 1e9), ("M", 1e6), ("k", 1e3)):
        if v >= scale:
            return f"{number(v / scale)} {prefix}{unit}"
    return f"{number(v)} {unit}".rstrip()


def seconds(run, kind):
    # The time the library measures a benchmark by: the wall clock when it was told so.
    if kind is None:
        kind = "real" if re.search(r"/(real|manual)_time$", run.get("run_name", run["name"])) else "cpu"
    return run[kind + "_time"] * SCALES[run["time_unit"]]


def fill(form, runs):
    def one(m):
        index, field = int(m.group(1)) - 1, m.group(2) or ""
        if index >= len(runs):
            raise KeyError(m.group(0))
        run = runs[index]
        if field == "":
            return shown(seconds(run, None))
        if field in ("_cpu", "_wall"):
            return shown(seconds(run, "cpu" if field == "_cpu" else "real"))
        if field.startswith("/"):
            other = int(field[1:]) - 1
            return f"{seconds(run, None) / seconds(runs[other], None):.2f}×"
        if field == "_each":
            return shown(1.0 / run["items_per_second"]) if run.get("items_per_second") else "(no item count)"
        if field == "_rate":
            return rate(run["items_per_second"]) if run.get("items_per_second") else "(no item count)"
        if field == "_bytes":
            return rate(run["bytes_per_second"], "B/s") if run.get("bytes_per_second") else "(no byte count)"
        counter, _, scale = field[1:].partition("@")
        if counter not in run or counter in REPORTED:
            raise KeyError(m.group(0))
        return number(run[counter] / float(scale or 1))

    return re.sub(r"\{(\d+)(_cpu|_wall|_each|_rate|_bytes|/\d+|:[^}@]+(?:@[0-9e.]+)?)?\}", one, form)


with open(readme, encoding="utf-8") as f:
    text = f.read()
failed = False
for key, program, names, form in chosen:
    loads = open(f"{results}/{program}.load").read().split()
    got = medians(program)
    missing = [n for n in names.split() if n not in got]
    if missing:
        print(f"bench_figures: {key}: {program} did not report {' and '.join(missing)}", file=sys.stderr)
        failed = True
        continue
    try:
        figure = fill(form, [got[n] for n in names.split()])
    except KeyError as e:
        print(f"bench_figures: {key}: the figure's {e.args[0]} has no value", file=sys.stderr)
        failed = True
        continue
    built = f"{os.environ['BUILD_TYPE']} build, " if os.environ.get("BUILD_TYPE") else ""
    figure += f"; {built}measured {today}, load {loads[0]}–{loads[-1]} on {cores} cores"
    print(f"{key}: {figure}")
    # The marked row's figure cell is replaced; its description stays.
    row = re.compile(r"^(\| [^\n]*<!-- fig:" + re.escape(key) + r" -->[^\n]*?\| )[^\n]*\|$", re.M)
    text, count = row.subn(lambda m: m.group(1) + figure + " |", text)
    if count != 1:
        print(f"bench_figures: {key}: the table has {count} rows marked <!-- fig:{key} -->", file=sys.stderr)
        failed = True
if not dry_run:
    with open(readme, "w", encoding="utf-8") as f:
        f.write(text)
sys.exit(1 if failed else 0)
PY
