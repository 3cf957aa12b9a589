/* A program of functions without a variable of its own, global or static: the symbol
   selection dialog finds nothing for its variable groups. */
int scale(int value, int factor)
{
    return value * factor + 3;
}

int clamp(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

int main(void)
{
    return clamp(scale(7, 6), 0, 40);
}
