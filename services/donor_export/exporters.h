#pragma once

// Registers every export format once, in the export menu's order. Called at start-up,
// before any window can offer an export; later calls do nothing.
void register_exporters();
