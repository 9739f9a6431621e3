// The floor for printing the banner: a static executable without any C library, whose
// whole run is the two system calls write and exit_group.

namespace {
constexpr char banner[] = "--------------------------------\n"
                          "Program By dovrane\n"
                          "ZVQ.\n"
                          "No.7\n";
constexpr long sys_write = 1;
constexpr long sys_exit_group = 231;
} // namespace

extern "C" [[noreturn]] void _start()
{
    long result = sys_write;
    asm volatile("syscall"
                 : "+a"(result)
                 : "D"(1), "S"(banner), "d"(sizeof banner - 1)
                 : "rcx", "r11", "memory");
    asm volatile("syscall" : : "a"(sys_exit_group), "D"(0) : "rcx", "r11", "memory");
    __builtin_unreachable();
}
