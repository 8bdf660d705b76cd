#include "engine/store_writer.h"

#include "engine/text.h"

#include <algorithm>

namespace lumora {

/// How long a write waits for another program to let go of the file. It keeps no frame waiting.
constexpr int lockPatienceMs = 250;

StoreWriter::Report StoreWriter::write(const std::vector<store::Change>& changes) {
    Report report;
    try {
        writeOnTop(changes, report);
        isFailing = false;
    } catch (const store::Replaced& lost) {
        known = lost.values; // and the next write takes up the file that is there now
        report.lines.push_back(file.string() + formatted(" was replaced by another file as the game saved to it; "
                                                         "%td changes that were not saved are dropped.",
                                                         std::ranges::count_if(changes, &store::Change::isPlayers)));
    } catch (const store::Locked& lock) {
        complain(report, "Progress cannot be saved for now, because " + file.string() + " is locked: " + lock.what());
        report.outcome = Report::HeldLocked;
    } catch (const store::Unwritable& refusal) {
        complain(report, "Progress will not be saved while " + file.string() + " cannot be written: " + refusal.what());
        report.outcome = Report::Failed;
    } catch (const std::exception& error) {
        complain(report, std::string("Progress cannot be saved for now: ") + error.what());
        report.outcome = Report::Failed;
    }
    return report;
}

/// A file found damaged as it is written is set aside, and the changes go into a new one. What a failed write left
/// (a file that it made, times that its rollback moved) is the game's own doing, not another program's.
void StoreWriter::writeOnTop(const std::vector<store::Change>& changes, Report& report) {
    for (bool isFirstTurn = true;; isFirstTurn = false) {
        if (store::Identity::of(file) != seen)
            takeUp(report);
        try {
            known = store::write(file, changes, known, lockPatienceMs);
            seen = report.identity = store::Identity::of(file);
            report.values = known;
            return;
        } catch (const store::Damaged& damage) {
            if (!isFirstTurn)
                throw;
            report.lines.push_back(store::setAside(file, damage.what()));
            seen = store::Identity::of(file);
        } catch (const store::Replaced&) {
            throw;
        } catch (const std::exception&) {
            if (const auto now = store::Identity::of(file); !seen || store::areSameFile(now, seen))
                seen = now;
            throw;
        }
    }
}

/// Another program has been at the file since the last write saw it. What the file holds now is what the game goes
/// on with; one that holds nothing is given what the game holds.
void StoreWriter::takeUp(Report& report) {
    const std::optional<store::Identity> now = store::Identity::of(file);
    const std::string happened = file.string() +
                                 (!now                            ? " was removed"
                                  : store::areSameFile(now, seen) ? " was changed by another program"
                                                                  : " was replaced by another file") +
                                 " while the game ran";
    store::Values values;
    try {
        values = store::read(file, true);
    } catch (const store::Damaged& damage) {
        report.lines.push_back(store::setAside(file, damage.what()));
    } catch (const store::Locked&) {
        complain(report, happened + ", and another program holds it locked; the game takes it up as soon as it "
                                    "can be read.");
        throw;
    }
    report.lines.push_back(happened + "; the game goes on with " +
                           (values.empty() ? "what it holds, in a new file." : "what the new one holds."));
    if (!values.empty())
        known = std::move(values);
    seen = store::Identity::of(file);
}

void StoreWriter::complain(Report& report, const std::string& line) {
    if (!isFailing)
        report.lines.push_back(line);
    isFailing = true;
}

} // namespace lumora
