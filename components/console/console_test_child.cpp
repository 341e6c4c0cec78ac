// The console program of the runner's tests. Each argument is one step:
//   out:TEXT / err:TEXT   writes TEXT to standard output / standard error
//   bytes:N               writes N bytes to each stream, in pieces, "è" cut in half at 4096
//   hexout:HH..           writes the bytes given in hexadecimal to standard output
//   sleep:MS              waits
//   hang                  waits for ever, output open
//   exit:N                ends with exit code N
//   file:PATH             creates the file PATH holding "ok" (written aside, renamed into place)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

namespace {
void put(int fd, const std::string& s)
{
    size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n <= 0)
            std::exit(3);
        done += size_t(n);
    }
}
void pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("out:", 0) == 0)
            put(1, a.substr(4));
        else if (a.rfind("err:", 0) == 0)
            put(2, a.substr(4));
        else if (a.rfind("sleep:", 0) == 0)
            pause(std::atoi(a.c_str() + 6));
        else if (a.rfind("hexout:", 0) == 0) {
            std::string bytes;
            for (size_t k = 7; k + 1 < a.size(); k += 2) bytes += char(std::stoi(a.substr(k, 2), nullptr, 16));
            put(1, bytes);
        } else if (a.rfind("bytes:", 0) == 0) {
            const int n = std::atoi(a.c_str() + 6);
            // 4095 plain bytes, then "è" (C3 A8) whose first byte ends the first 4096.
            std::string o(4095, 'o');
            o += "\xC3";
            put(1, o);
            pause(60);
            std::string rest = "\xA8";
            while (int(o.size() + rest.size()) < n) rest += "\xC3\xA8";
            put(1, rest);
            std::string e;
            while (int(e.size()) < n) e += "E\xE2\x82\xAC"; // "E€"
            for (size_t k = 0; k < e.size(); k += 1000) {
                put(2, e.substr(k, 1000));
                pause(10);
            }
        } else if (a.rfind("file:", 0) == 0) {
            const std::string part = a.substr(5) + ".part";
            FILE* f = std::fopen(part.c_str(), "w");
            if (!f)
                return 4;
            std::fputs("ok", f);
            std::fclose(f);
            if (std::rename(part.c_str(), a.c_str() + 5) != 0)
                return 4;
        } else if (a.rfind("exit:", 0) == 0) {
            return std::atoi(a.c_str() + 5);
        } else if (a == "hang") {
            for (;;) pause(1000);
        }
    }
    return 0;
}
