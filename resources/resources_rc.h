#pragma once

// The images compiled into the program, under ":/images/" (resources/qrc/resources.qrc).
// Nothing there resolves until this has run: start-up calls it once the splash screen is
// up, so the splash never waits for it. Later calls do nothing. GUI thread.
void register_image_resources();
