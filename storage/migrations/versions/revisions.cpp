#include "storage/migrations/versions/revisions.h"

// Called explicitly rather than filled by static initializers, which the linker drops
// when nothing else references their object file in the static library.
std::vector<Revision> compiled_revisions() {
    return {
        revision_9625fa0ab9ea(), revision_39ddf2193d5a(), revision_536d0c1c467d(), revision_7b3e1d0c9f42(),
        revision_c4a71f2b6e08(), revision_a91c4d7e2b05(), revision_b8f2c6a41d37(), revision_d3e5a7c81b64(),
        revision_f1a6c8b204e9(), revision_e7c3a9d15f20(), revision_a3d9f5e2c871(), revision_b2e6d4f9a013(),
        revision_c9d4e1f7a2b6(), revision_d8b3f6a1c0e5(), revision_e4a2c7b9d316(), revision_f3b7d2a9c458(),
    };
}
