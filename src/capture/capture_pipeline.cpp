#include "capture/capture_pipeline.h"

#include <QMetaObject>

#include <exception>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace velamo {

namespace {

// A Job goes from thread to thread through Qt's event queue, whose locks the thread
// sanitizer cannot see (Qt is not built with it): the hand-over is told to it here, or every
// read of the Job on the other side would look like a race.
void handOver([[maybe_unused]] void* job) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(job);
#endif
}

void takeOver([[maybe_unused]] void* job) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(job);
#endif
}

} // namespace

CapturePipeline::CapturePipeline(CaptureHost& host, Clipboard& clipboard, QObject* parent)
    : QObject(parent), host_(host), clipboard_(clipboard) {
    worker_.moveToThread(&thread_);
    thread_.start();
}

CapturePipeline::~CapturePipeline() {
    // Writes go to a temporary file renamed into place: waiting for the one under way
    // leaves either the whole file or none.
    thread_.quit();
    thread_.wait();
}

void CapturePipeline::capture(ClipboardHolding holding) {
    if (busy_) {
        next_.push_back(std::move(holding));
        return;
    }
    start(holding);
}

void CapturePipeline::startNext() {
    if (busy_ || next_.empty())
        return;
    const ClipboardHolding holding = std::move(next_.front());
    next_.pop_front();
    start(holding);
}

void CapturePipeline::runPart(const std::function<void()>& part) {
    if (guard_)
        guard_(part);
    else
        part();
}

void CapturePipeline::start(const ClipboardHolding& holding) {
    busy_ = true;
    clipboard_.setCapturing(true);
    auto job = std::make_shared<Job>();
    bool started = false;
    const auto stop = [&] {
        busy_ = false;
        clipboard_.setCapturing(false);
        emit finished();
    };
    try {
        runPart([&] {
            std::optional<CaptureRequest> request = prepareCapture(host_, holding, names_, folder_);
            if (!request)
                return;
            job->request = std::move(*request);
            job->request.notes = notes_;
            if (!job->request.takeover.isEmpty())
                job->request.previousDigest = lastDigest_;
            started = true;
        });
    } catch (...) {
        stop();
        throw;
    }
    if (!started) {
        stop();
        startNext();
        return;
    }
    handOver(job.get());
    // The Job is moved along, never shared: only the window thread holds it at the end, so
    // it is also destroyed there, after finish.
    QMetaObject::invokeMethod(
        &worker_,
        [this, job = std::move(job)]() mutable {
            takeOver(job.get());
            job->work = doCaptureWork(job->request);
            handOver(job.get());
            QMetaObject::invokeMethod(
                this, [this, job = std::move(job)] { finish(job); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void CapturePipeline::finish(const std::shared_ptr<Job>& job) {
    takeOver(job.get());
    std::exception_ptr failure;
    if (job->work.picture) {
        lastDigest_ = job->work.digest;
        clipboard_.setCapturedFormat(job->request.format);
    }
    try {
        finishCapture(host_, job->request, std::move(job->work));
    } catch (...) {
        failure = std::current_exception();
    }
    // Done before its error is shown: captures go on while the error box is open, and
    // their failures add to it.
    busy_ = false;
    clipboard_.setCapturing(false);
    emit finished();
    startNext();
    if (failure)
        runPart([&] { std::rethrow_exception(failure); });
}

} // namespace velamo
