// The path-conversion program that the main program runs and waits for at
// start-up. Paths on this system need no conversion, so it ends at once.
int main()
{
    return 0;
}
