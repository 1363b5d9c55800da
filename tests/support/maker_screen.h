#pragma once

#include <memory>

class ProposalMakerScreen;

// Ends a proposal maker screen of a test: its readiness check is let finish first, so no
// thread of the screen outlives the test. Does nothing for an empty pointer.
void close_maker_screen(std::unique_ptr<ProposalMakerScreen>& Screen);
