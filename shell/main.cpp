// mirecastle-hub: the desktop application.

#include "lib/process_arguments.hpp"
#include "lib/run.hpp"

int main(int argc, char** argv) {
    hub::shell::record_process_arguments(argc, argv);
    hub::shell::run();
}
