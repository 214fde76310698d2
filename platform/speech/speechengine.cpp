/*
 * Runs text-to-speech through espeak-ng on one worker thread. speak() and speakAsync() turn text
 * into a Job that takes a snapshot of the current voice, rate, volume, output and event handler,
 * and queue it for run() to take in order. synthesize() writes each job's sound to its
 * SpeechOutput and reports word, sentence and end events to the handler as they come. The engine
 * mutex guards the queue and settings, while each job's own writeMutex lets purge() and reset()
 * cancel it in the middle of an utterance without racing the writes. speak() blocks until its job
 * is done and played; waitUntilDone() waits until the queue has run empty.
 */
#include "platform/speech/speechengine.h"

#include "platform/speech/espeaklibrary.h"
#include "platform/speech/speechrate.h"
#include "platform/speech/voicelist.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

namespace platform {

using speech_detail::EspeakLibrary;

namespace {

// Used by voices(), the constructor and enqueueLocked(); as a function-local static it is built
// once even when first called from several threads at the same time.
const std::vector<Voice>& installedVoices() {
    // Probing speaks a little with every installed voice; the installed voices do not change
    // while the program runs, so it is done once.
    static const std::vector<Voice> voices =
        speech_detail::workingVoices(EspeakLibrary::instance());
    return voices;
}

// espeak-ng counts positions in characters from 1; the program counts QString units from 0.
std::vector<int> characterStarts(const QString& text) {
    // Index k holds the QString offset of character k, counting a surrogate pair as one character,
    // plus a last entry for the end of the text. Example: "a😀b" (4 units) gives {0, 1, 3, 4}.
    std::vector<int> starts;
    starts.reserve(static_cast<size_t>(text.size()) + 1);
    for (int i = 0; i < text.size(); ++i) {
        starts.push_back(i);
        // Skips the low half so that the pair gets a single start; a lone surrogate counts as a
        // character of its own.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    }
    starts.push_back(static_cast<int>(text.size()));
    return starts;
}

}  // namespace

// One utterance: its text in UTF-8, the settings taken when it was queued, and the state that the
// worker and the cancelling calls share.
struct Job {
    uint64_t id = 0;
    // True for speak(); reset() keeps such jobs and their sound.
    bool sync = false;
    QByteArray utf8;
    // Built by characterStarts(); position() uses it to map espeak-ng positions back to QString
    // offsets.
    std::vector<int> starts;
    std::string voiceId;
    int wpm = kNormalWordsPerMinute;
    int volume = SpeechEngine::kDefaultVolume;
    std::shared_ptr<SpeechOutput> output;
    std::shared_ptr<const SpeechEngine::EventHandler> handler;

    // Held while sound is written, and while the job is cancelled: once cancel() returns,
    // nothing more of this job reaches the output.
    std::mutex writeMutex;
    std::atomic<bool> cancelled{false};
    // Guarded by the engine's mutex.
    bool done = false;
    // True only when espeak-ng finished the whole text with no cancel; set in synthesize() under
    // the engine mutex.
    bool completed = false;

    // Taking writeMutex waits out any write under way, and the synthesis callback checks the flag
    // under the same lock before each write.
    void cancel() {
        std::lock_guard lk(writeMutex);
        cancelled = true;
    }
    int position(int espeakPosition) const {
        // The 1-based espeak-ng position becomes an index into starts, clamped to the text.
        // Example: with starts {0, 1, 3, 4}, position 3 gives index 2 and offset 3, and position 9
        // clamps to index 3, the end offset 4.
        const int i = std::clamp(espeakPosition - 1, 0, static_cast<int>(starts.size()) - 1);
        return starts[static_cast<size_t>(i)];
    }
};

struct SpeechEngine::Impl {
    EspeakLibrary& library = EspeakLibrary::instance();
    // The output used when none is set: the constructor's, or a NullSpeechOutput;
    // setOutput(nullptr) and reset() return to it.
    std::shared_ptr<SpeechOutput> defaultOutput;

    mutable std::mutex mutex;
    std::condition_variable wake;      // the engine's thread: work or stop
    std::condition_variable finished;  // speakers: a job is done or the queue ran empty
    std::shared_ptr<SpeechOutput> output;
    int voiceIndex = 0;
    int rate = kDefaultRate;
    int volume = kDefaultVolume;
    std::shared_ptr<const EventHandler> handler;
    std::deque<std::shared_ptr<Job>> queue;
    std::shared_ptr<Job> running;
    std::vector<std::shared_ptr<Job>> speakers;  // synchronous jobs until speak() returns
    // The job queued most recently; waitUntilDone() waits until its sound has played.
    std::shared_ptr<Job> last;
    // Ids start at 1, so 0 stays free for speakAsync()'s failure result and for discard()'s
    // drop-everything value.
    uint64_t nextId = 1;
    bool stopping = false;
    std::thread thread;

    std::shared_ptr<Job> enqueueLocked(const QString& text, bool sync);
    void run();
    void synthesize(Job& job);
    void report(const Job& job, const espeak_EVENT* ev) const;
    // For a job dropped before it ran: done wakes a speak() waiting on it, and cancelled makes
    // that speak() return false.
    static void finishLocked(Job& job) {
        job.cancel();
        job.done = true;
    }
};

// Called with the mutex held. Copying the settings into the job means later setRate(), setVolume()
// or selectVoice() calls only affect text queued after them.
std::shared_ptr<Job> SpeechEngine::Impl::enqueueLocked(const QString& text, bool sync) {
    auto job = std::make_shared<Job>();
    job->id = nextId++;
    job->sync = sync;
    QString clean = text;
    clean.replace(QChar(0), QLatin1Char(' '));  // espeak-ng would stop at a NUL
    job->utf8 = clean.toUtf8();
    job->starts = characterStarts(clean);
    const auto& list = installedVoices();
    // An index outside the probed list leaves voiceId empty.
    if (voiceIndex >= 0 && static_cast<size_t>(voiceIndex) < list.size())
        job->voiceId = list[static_cast<size_t>(voiceIndex)].id.toStdString();
    job->wpm = wordsPerMinute(rate);
    job->volume = volume;
    job->output = output;
    job->handler = handler;
    // queued() runs on the caller's thread before the worker can take the job, and under the
    // mutex, so the output learns of the ids in rising order.
    job->output->queued(job->id);
    queue.push_back(job);
    last = job;
    wake.notify_one();
    return job;
}

// The worker thread's loop. It holds the mutex only while taking a job and marking it done, so
// synthesis runs unlocked while settings change. stopping is checked first, so the destructor ends
// the loop even if jobs remain.
void SpeechEngine::Impl::run() {
    std::unique_lock lk(mutex);
    for (;;) {
        wake.wait(lk, [&] { return stopping || !queue.empty(); });
        if (stopping) return;
        auto job = queue.front();
        queue.pop_front();
        running = job;
        lk.unlock();
        synthesize(*job);
        lk.lock();
        running.reset();
        // done, the cleared running and the notify all happen under one lock, so speak() and
        // waitUntilDone() see the finished state at once.
        job->done = true;
        finished.notify_all();
    }
}

// Called on the worker thread with each chunk's event list, which ends with an
// espeakEVENT_LIST_TERMINATED entry. Only word and sentence events reach the handler; the others
// are skipped.
void SpeechEngine::Impl::report(const Job& job, const espeak_EVENT* ev) const {
    if (!job.handler || !*job.handler) return;
    for (; ev && ev->type != espeakEVENT_LIST_TERMINATED; ++ev) {
        SpeechEvent e;
        e.utterance = job.id;
        if (ev->type == espeakEVENT_WORD) {
            // After some texts espeak-ng adds an empty word at position 0: not a word.
            if (ev->text_position < 1 || ev->length < 1) continue;
            e.type = SpeechEvent::Type::Word;
            e.position = job.position(ev->text_position);
            // The word's end is mapped as well, so the length is in QString units. Example: in
            // "a😀b", a word at position 2 with length 1 maps to offsets 1 and 3, so its length is
            // 2.
            e.length = job.position(ev->text_position + ev->length) - e.position;
        } else if (ev->type == espeakEVENT_SENTENCE) {
            e.type = SpeechEvent::Type::Sentence;
            e.position = job.position(ev->text_position);
        } else {
            continue;
        }
        e.audioMs = ev->audio_position;
        (*job.handler)(e);
    }
}

void SpeechEngine::Impl::synthesize(Job& job) {
    bool began = false;
    {
        std::lock_guard lk(job.writeMutex);
        if (!job.cancelled) {
            job.output->utteranceVolume(job.volume);
            job.output->begin(job.id);
            began = true;
        }
    }
    auto result = EspeakLibrary::Result::Stopped;
    if (began) {
        std::vector<int16_t> scaled;
        // The callback's false result tells espeak-ng to stop synthesis once the job is cancelled.
        result = library.synthesize(
            job.voiceId, job.wpm, job.utf8,
            [&](const int16_t* samples, size_t count, const espeak_EVENT* ev) {
                report(job, ev);
                // Volume is applied here rather than in espeak-ng: exact, linear, and 0 is
                // true silence.
                const int16_t* sound = samples;
                if (job.volume < 100) {
                    scaled.resize(count);
                    for (size_t i = 0; i < count; ++i)
                        scaled[i] = static_cast<int16_t>(samples[i] * job.volume / 100);
                    sound = scaled.data();
                }
                std::lock_guard lk(job.writeMutex);
                if (job.cancelled) return false;
                if (count > 0) job.output->write(sound, count);
                return true;
            });
        // Called whether or not the job was cancelled, so end() follows every begin().
        job.output->end(job.id);
    }
    // A cancel that comes after the last chunk still makes the job count as not completed.
    const bool completed = result == EspeakLibrary::Result::Completed && !job.cancelled;
    {
        std::lock_guard lk(mutex);
        // Written under the engine mutex because speak() reads it after waking on done.
        job.completed = completed;
    }
    // Every job that reaches synthesize() gets an End event, begun or not; jobs dropped from the
    // queue get none.
    if (job.handler && *job.handler) {
        SpeechEvent e;
        e.type = SpeechEvent::Type::End;
        e.utterance = job.id;
        e.completed = completed;
        (*job.handler)(e);
    }
}

// The thread starts last, once every field that run() reads has been set.
SpeechEngine::SpeechEngine(std::shared_ptr<SpeechOutput> output) : d_(std::make_unique<Impl>()) {
    d_->defaultOutput = output ? std::move(output) : std::make_shared<NullSpeechOutput>();
    d_->output = d_->defaultOutput;
    if (d_->library.ok()) installedVoices();  // probe now rather than on the first speak
    d_->thread = std::thread([this] { d_->run(); });
}

// Queued jobs are finished so that blocked speak() calls wake up, the running job is cancelled so
// synthesis stops at its next chunk, and join() waits for it.
SpeechEngine::~SpeechEngine() {
    {
        std::lock_guard lk(d_->mutex);
        d_->stopping = true;
        for (auto& job : d_->queue) Impl::finishLocked(*job);
        d_->queue.clear();
        if (d_->running) d_->running->cancel();
        d_->wake.notify_all();
        d_->finished.notify_all();
    }
    d_->thread.join();
}

bool SpeechEngine::available() const {
    return d_->library.ok();
}

QString SpeechEngine::errorText() const {
    return d_->library.errorText();
}

const std::vector<Voice>& SpeechEngine::voices() const {
    static const std::vector<Voice> none;
    // Without a working library the list is empty, so selectVoice() then rejects every index.
    return d_->library.ok() ? installedVoices() : none;
}

bool SpeechEngine::selectVoice(int index) {
    if (index < 0 || static_cast<size_t>(index) >= voices().size()) return false;
    std::lock_guard lk(d_->mutex);
    d_->voiceIndex = index;
    return true;
}

int SpeechEngine::voiceIndex() const {
    std::lock_guard lk(d_->mutex);
    return d_->voiceIndex;
}

void SpeechEngine::setRate(int rate) {
    std::lock_guard lk(d_->mutex);
    d_->rate = std::clamp(rate, kMinSpeechRate, kMaxSpeechRate);
}

int SpeechEngine::rate() const {
    std::lock_guard lk(d_->mutex);
    return d_->rate;
}

void SpeechEngine::setVolume(int volume) {
    std::lock_guard lk(d_->mutex);
    d_->volume = std::clamp(volume, 0, 100);
}

int SpeechEngine::volume() const {
    std::lock_guard lk(d_->mutex);
    return d_->volume;
}

// purge() comes first, so a synchronous speak replaces all speech that is queued, running or being
// waited for by another speak(). Blank text counts as spoken.
bool SpeechEngine::speak(const QString& text) {
    purge();
    if (text.trimmed().isEmpty()) return true;
    if (!available()) return false;
    std::shared_ptr<Job> job;
    {
        std::unique_lock lk(d_->mutex);
        job = d_->enqueueLocked(text, true);
        d_->speakers.push_back(job);
        // Waits until the worker, or a purge or the destructor, marks the job done.
        d_->finished.wait(lk, [&] { return job->done; });
    }
    // Played on this thread: on the virtual clock the speaker's wait is virtual time.
    bool ok = job->completed && job->output->waitPlayed(job->id, -1);
    std::lock_guard lk(d_->mutex);
    std::erase(d_->speakers, job);
    // A purge during playback cancels the job, so the result is false even if waitPlayed()
    // returned true.
    return ok && !job->cancelled;
}

uint64_t SpeechEngine::speakAsync(const QString& text) {
    // 0 means nothing was queued; otherwise the result is the new job's id.
    if (text.trimmed().isEmpty() || !available()) return 0;
    std::lock_guard lk(d_->mutex);
    return d_->enqueueLocked(text, false)->id;
}

// Drops all speech: queued jobs are finished, running and waiting ones cancelled, and each
// distinct output involved, current one included, is told to discard(0), everything unplayed.
void SpeechEngine::purge() {
    std::lock_guard lk(d_->mutex);
    std::set<SpeechOutput*> outputs{d_->output.get()};
    for (auto& job : d_->queue) {
        Impl::finishLocked(*job);
        outputs.insert(job->output.get());
    }
    d_->queue.clear();
    for (auto& job : d_->speakers) {
        job->cancel();
        outputs.insert(job->output.get());
    }
    if (d_->running) {
        d_->running->cancel();
        outputs.insert(d_->running->output.get());
    }
    // Under the engine's lock, so that speech queued by another thread meanwhile is not lost.
    for (SpeechOutput* out : outputs) out->discard(0);
    d_->finished.notify_all();
}

// Waits in two stages: first until the worker is idle, then until the last job's sound has played,
// within the time that is left. Example: with a 1000 ms timeout and 300 ms spent becoming idle,
// waitPlayed() gets 700.
bool SpeechEngine::waitUntilDone(int timeoutMs) {
    std::shared_ptr<Job> last;
    const auto start = std::chrono::steady_clock::now();
    {
        std::unique_lock lk(d_->mutex);
        const auto idle = [&] { return d_->queue.empty() && !d_->running; };
        if (timeoutMs < 0)
            d_->finished.wait(lk, idle);
        else if (!d_->finished.wait_for(lk, std::chrono::milliseconds(timeoutMs), idle))
            return false;
        last = d_->last;
    }
    // Nothing was ever queued, so there is nothing to hear.
    if (!last) return true;
    int left = -1;
    if (timeoutMs >= 0) {
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        // An overrun passes 0 rather than a negative number, since -1 would mean no timeout.
        left = std::max(0, timeoutMs - static_cast<int>(spent.count()));
    }
    return last->output->waitPlayed(last->id, left);
}

bool SpeechEngine::isBusy() const {
    std::lock_guard lk(d_->mutex);
    return !d_->queue.empty() || d_->running != nullptr;
}

void SpeechEngine::setOutput(std::shared_ptr<SpeechOutput> output) {
    std::lock_guard lk(d_->mutex);
    d_->output = output ? std::move(output) : d_->defaultOutput;
}

std::shared_ptr<SpeechOutput> SpeechEngine::output() const {
    std::lock_guard lk(d_->mutex);
    return d_->output;
}

// Drops asynchronous speech but lets a synchronous speak under way finish, then restores the
// default voice, rate, volume and output for jobs queued later.
void SpeechEngine::reset() {
    std::lock_guard lk(d_->mutex);
    // A synchronous speak under way belongs to a reading that is spoken to its end; every
    // utterance after it is asynchronous (its purge discarded those before it).
    uint64_t keepUpTo = 0;
    // The highest id of a synchronous speak still waiting and not cancelled; 0 when there is none.
    for (const auto& job : d_->speakers)
        if (!job->cancelled) keepUpTo = std::max(keepUpTo, job->id);
    std::set<SpeechOutput*> outputs{d_->output.get()};
    std::deque<std::shared_ptr<Job>> kept;
    for (auto& job : d_->queue) {
        if (job->sync) {
            kept.push_back(job);
            continue;
        }
        Impl::finishLocked(*job);
        outputs.insert(job->output.get());
    }
    d_->queue.swap(kept);
    if (d_->running && !d_->running->sync) {
        d_->running->cancel();
        outputs.insert(d_->running->output.get());
    }
    // Keeps the waiting speak's own sound and drops every later utterance. Example: a speak with
    // id 7 gives discard(8); with no such speak, discard(0) drops everything.
    for (SpeechOutput* out : outputs) out->discard(keepUpTo == 0 ? 0 : keepUpTo + 1);
    d_->finished.notify_all();

    d_->voiceIndex = 0;
    d_->rate = kDefaultRate;
    d_->volume = kDefaultVolume;
    d_->output = d_->defaultOutput;
}

void SpeechEngine::setEventHandler(EventHandler handler) {
    std::lock_guard lk(d_->mutex);
    // Each job holds a shared_ptr to the handler it was queued with, so replacing the handler does
    // not affect jobs already queued. An empty function is stored as null, which report() and
    // synthesize() check for.
    d_->handler = handler ? std::make_shared<const EventHandler>(std::move(handler)) : nullptr;
}

}  // namespace platform
