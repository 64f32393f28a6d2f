#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// How one operation of a fake behaves: it may take a while, fail (with a
// cloud error code, or a plain error when the code is empty) or never answer.
struct FakeStep {
    int delayMs = 0;
    bool fail = false;
    QString failCode;
    bool hang = false;
};

// Waits and fails as `step` says; `what` names the operation in the error.
QCoro::Task<void> playFakeStep(FakeStep step, QString what);
