#pragma once

#include <vector>

#include "storage/migrations/revision.h"

// Every revision compiled into the program, in no particular order: the runner orders
// them by their parent links. Adding a revision means adding its file under
// migrations/versions/ and one line to compiled_revisions().
std::vector<Revision> compiled_revisions();

Revision revision_9625fa0ab9ea();
Revision revision_39ddf2193d5a();
Revision revision_536d0c1c467d();
Revision revision_7b3e1d0c9f42();
Revision revision_c4a71f2b6e08();
Revision revision_a91c4d7e2b05();
Revision revision_b8f2c6a41d37();
Revision revision_d3e5a7c81b64();
Revision revision_f1a6c8b204e9();
Revision revision_e7c3a9d15f20();
Revision revision_a3d9f5e2c871();
Revision revision_b2e6d4f9a013();
Revision revision_c9d4e1f7a2b6();
Revision revision_d8b3f6a1c0e5();
Revision revision_e4a2c7b9d316();
Revision revision_f3b7d2a9c458();
