#pragma once

// The factory files the program is delivered with (tools/make_factory_files.sh runs these).

// ffdev factory-swatches OUT: makes the material swatches, lighting styles and object styles the
// program is delivered with and writes them, each file as its bin writes it (thumbnail included)
// with the bin's index, into OUT/Velloran Swatches. The files go through the user's libraries
// folder, so FACETFORGE_HOME must name a home of its own (the script gives one); the same program
// makes the same bytes on every run.
int factorySwatchesCommand(int argc, char** argv);

// ffdev factory-settings OUT: the factory preferences and workspace files ("Velloran Facetforge
// <major> Prefs", "... System Workspaces", "... User Workspaces", "... Button Workspaces") as a
// program that has never run writes them, into OUT. FACETFORGE_HOME must name a home of its own.
int factorySettingsCommand(int argc, char** argv);

// ffdev factory-gradients OUT: the gradient editor's factory presets, each file as the editor
// saves it (thumbnail included) with the list's index, into OUT/<the gradient folder>.
// FACETFORGE_HOME must name a home of its own.
int factoryGradientsCommand(int argc, char** argv);
