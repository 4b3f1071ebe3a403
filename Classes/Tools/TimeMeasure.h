// A stopwatch of processor time that writes to the debug log.
#pragma once

#include <map>

class TimeMeasure {
public:
    /// Starts a measurement and returns its id (1, 2, ...).
    static int start();
    /// Logs the processor seconds since start() returned id; an entry can be printed again.
    static void endAndPrint(int id);

private:
    static int _unique_id;
    static std::map<int, long> _start_times;
};
