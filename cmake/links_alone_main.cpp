// The entry point of a library's links-alone program (brindlemark_links_alone in
// Subsystem.cmake): the program is never run; that it links is the check.
int main()
{
    return 0;
}
