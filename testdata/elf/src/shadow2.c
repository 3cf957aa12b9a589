/* The second unit of shadow.elf: the common `shared` again, a global `counter` that the
   first unit's module static hides there, and the other function of the overlay. */
int shared;
int counter;
int level2;

int report(int counter)
{
    return counter + shared + level2;
}

int overlay_two(int shared)
{
    int counter = shared;
    return counter + 1;
}
