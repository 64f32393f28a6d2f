// The hand-off record (pending_install.json in the updates folder) that the
// application writes before the installer replaces it, read at the next
// start to confirm the installation and by the package store's prune to keep
// the package of a pending installation.
//
// The input is the record's text; "$ROOT" in it stands for the folder that
// holds Applications and the updates folder. Beside the bundle lie the stage
// of the installation (status "installed"), two older confirmed stages of
// the same bundle, a confirmed stage of another bundle and a link named like
// a stage; the updates folder holds the package a download keeps, the
// package of the recorded installation and two older ones.
//
// Properties (see UpdateSandbox::runStartAndCheck): a record that cannot be
// read keeps every package; the prune removes only older packages of the
// platform, never the kept or the recorded one, and leaves the newest of
// them; the confirmation fails only on a malformed record, marks only the
// recorded stage, only when it reads "installed" for the running build,
// removes the record exactly then, and prunes only confirmed older stages of
// the same bundle, keeping the newest; nothing else changes.

#include "fuzz_support.h"
#include "update_sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication(Fuzz::AppKind::core);
    UpdateSandbox sandbox;
    sandbox.layBase();
    sandbox.laySections(sandbox.expand(R"(=== updates/Zarqelin_macos_standard_39_0b1c2d3e4f5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0.dmg
older package
=== updates/Zarqelin_macos_standard_40_5e4d3c2b1a0f9e8d7c6b5a49382716050f1e2d3c4b5a69788796a5b4c3d2e1f0.dmg
old package
=== updates/Zarqelin_macos_standard_41_a3f1c9e27b4d8e6f10293847566574839201abcdefabcdefabcdefabcdef0123.dmg
recorded package
=== updates/macos_update.sh
#!/bin/sh
=== Applications/.zq-update.Kq81xz/status
confirmed
=== Applications/.zq-update.Kq81xz/target
$ROOT/Applications/Zarqelin AI.app
=== Applications/.zq-update.P0dd3e/confirmed
40
=== Applications/.zq-update.P0dd3e/plan.json
{"target":"$ROOT/Applications/Zarqelin AI.app","build":40}
=== Applications/.zq-update.Other1/status
confirmed
=== Applications/.zq-update.Other1/target
$ROOT/Applications/Catatan.app
=== Applications/.zq-update.Linked -> .zq-update.Kq81xz
=== Applications/.zq-update.Rt7bQa/status
installed
=== Applications/.zq-update.Rt7bQa/target
$ROOT/Applications/Zarqelin AI.app
=== Applications/.zq-update.Rt7bQa/backup/Zarqelin AI.app/Contents/Info.plist
<plist version="1.0"><dict/></plist>
)"));
    if (!sandbox.writeFile(QStringLiteral("updates/pending_install.json"), sandbox.expand(Fuzz::bytes(data, size))))
        Fuzz::fail("the record can be laid out");
    sandbox.runStartAndCheck();
    return 0;
}
