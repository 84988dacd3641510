// hub-invoke run as a program, the same on every system.
#include "support/hub_invoke_run.hpp"

namespace hub::test_support {

ProgramRun run_hub_invoke(const std::vector<std::string>& args, const std::map<std::string, std::string>& env_overrides) {
    std::vector<std::string> argv{HUB_INVOKE_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, env_overrides);
}

}  // namespace hub::test_support
