// Stands in for a receipt module in the tests: writes its arguments and its working folder,
// one to a line, to argomenti.txt beside itself.
#include <climits>
#include <fstream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::string self = argv[0];
    const auto slash = self.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : self.substr(0, slash);
    char cwd[PATH_MAX] = {};
    if (!getcwd(cwd, sizeof cwd))
        cwd[0] = '\0';
    std::ofstream out(dir + "/argomenti.tmp");
    out << cwd << '\n';
    for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
    out.close();
    // Complete before the test sees it.
    std::rename((dir + "/argomenti.tmp").c_str(), (dir + "/argomenti.txt").c_str());
    return 0;
}
