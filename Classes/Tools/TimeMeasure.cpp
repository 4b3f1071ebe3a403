/*
 * Logs the processor time spent since a numbered start. Readings stay in a shared map under rising
 * ids and are not removed, so one id can be printed repeatedly.
 */
#include "Tools/TimeMeasure.h"

#include <ctime>

#include "Tools/QelConsoleUtil.h"

int TimeMeasure::_unique_id = 0;
std::map<int, long> TimeMeasure::_start_times;

int TimeMeasure::start() {
    ++_unique_id;
    _start_times[_unique_id] = static_cast<long>(std::clock());
    QelConsoleUtil::Log("========= TimeMeasure start || id:%d ========= ", _unique_id);
    return _unique_id;
}

void TimeMeasure::endAndPrint(int id) {
    auto it = _start_times.find(id);
    if (id < 1 || id > _unique_id || it == _start_times.end()) {
        QelConsoleUtil::Log("this unique_id(%d) is not found", id);
        return;
    }
    // POSIX fixes CLOCKS_PER_SEC at one million: a difference of 250000 prints 0.25.
    const double seconds = static_cast<double>(static_cast<long>(std::clock()) - it->second) / 1000000.0;
    QelConsoleUtil::Log("========= TimeMeasure end || id:%d 秒:%f ========= ", id, seconds);
}
