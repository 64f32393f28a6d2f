// The installer's stage folders beside the application bundle (their
// status, target and plan.json files, and the confirmed mark) as the start
// confirmation and its prune of older stages read them, with the updates
// folder as the package store's prune reads it.
//
// The input is a set of sections, each laying out one entry under the
// folder that holds Applications and the updates folder: "=== PATH" then the
// file's text, "=== PATH/" a folder, "=== PATH -> TARGET" a link (relative,
// staying inside). "$ROOT" in a file stands for that folder. The bundle and
// the package a download keeps are always there, and a hand-off record of
// the running build naming the stage Applications/.zq-update.Rt7bQa unless
// the input lays out a record of its own.
//
// Properties: those of UpdateSandbox::runStartAndCheck, as for the record.

#include "fuzz_support.h"
#include "update_sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication(Fuzz::AppKind::core);
    UpdateSandbox sandbox;
    sandbox.layBase();
    sandbox.laySections(Fuzz::bytes(data, size));
    // Written after the input's sections: a record of its own wins.
    sandbox.writeFile(QStringLiteral("updates/pending_install.json"), sandbox.expand(R"({"target":"$ROOT/Applications/Zarqelin AI.app","stage":"$ROOT/Applications/.zq-update.Rt7bQa","build":42,"package":"$ROOT/updates/Zarqelin_macos_standard_41_a3f1c9e27b4d8e6f10293847566574839201abcdefabcdefabcdefabcdef0123.dmg","sha256":"a3f1c9e27b4d8e6f10293847566574839201abcdefabcdefabcdefabcdef0123","parentPid":4242,"allowAdhocTest":false})"));
    sandbox.runStartAndCheck();
    return 0;
}
