#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class FakePreferencesStore;

// What the fuzz targets share. Each target reads the fuzzer's bytes the way
// its reader meets them in the program, and stops the run (abort, so the
// fuzzer keeps the input) when a property of the reader does not hold.
namespace Fuzz {

enum class AppKind { core, gui, widgets };

// The Qt application of the process, made on the first call (offscreen, with
// no arguments of the fuzzer's reaching Qt). Quiets Qt's own logging: a
// reader that logs what it refused is doing its job.
void ensureApplication(AppKind kind);

// The native services every reader may reach, for one input: the test
// support's in-memory preferences store (loaded), a cloud app that has
// started, a clock stopped at one instant, and the test host table. `reset`
// puts the process-wide services the target uses back to their start; it
// runs when the object is made and again when it goes, with the registry
// emptied and deferred deletions done, so that an input leaves nothing behind
// (the fuzzer takes memory an input keeps for a leak to look for).
class Services {
public:
    explicit Services(std::function<void()> reset = {});
    ~Services();
    Services(const Services &) = delete;
    Services &operator=(const Services &) = delete;

    std::shared_ptr<FakePreferencesStore> preferences;

private:
    std::function<void()> m_reset;
};

namespace detail {
template<typename T>
QCoro::Task<std::optional<T>> settled(QCoro::Task<T> task, std::exception_ptr *error)
{
    try {
        T value = co_await std::move(task);
        co_return std::optional<T>(std::move(value));
    } catch (...) {
        *error = std::current_exception();
    }
    co_return std::nullopt;
}
inline QCoro::Task<bool> settledVoid(QCoro::Task<void> task, std::exception_ptr *error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    co_return true;
}
} // namespace detail

// Runs the task on the event loop to its end; its error reaches the caller.
// (QCoro's own wait never returns when the task throws.)
template<typename T>
T finish(QCoro::Task<T> task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(detail::settledVoid(std::move(task), &error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> value = QCoro::waitFor(detail::settled<T>(std::move(task), &error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
}

// The bytes as a page or a stored value can hold them: UTF-8 text, or, when
// the input starts with the two bytes FF FE, little-endian UTF-16 code units
// taken as they are (lone surrogates included).
QString text(const QByteArray &bytes);

// A folder of this process for the files one input lays out, on a memory
// file system where there is one; removed when the process ends. Every call
// gives the same folder.
QString scratchFolder();

// Ends the run with a message the fuzzer prints, keeping the input.
[[noreturn]] void fail(const char *property, const QString &detail = QString());

// The bytes of one fuzzer input.
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace Fuzz

// Ends the run unless the property holds.
#define FUZZ_CHECK(condition, detail)                                                                                  \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            Fuzz::fail(#condition, detail);                                                                            \
    } while (false)
