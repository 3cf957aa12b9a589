/* Globals and the names that hide them at an address: parameters, locals, block statics
   and a module static of the same names, a global defined twice (a common symbol of two
   units), names that differ only in case, and a function of a code overlay, which shares
   its addresses with one of the second unit (shadow.ld). */
int level;
int Level;
int shared;
int _under;
int ZETA;
int alpha;
int Alpha_2;
static int counter;

int report(int counter);

int step(int level)
{
    int shared = level + 1;
    {
        static int Level = 3;
        int alpha = shared * 2;
        shared += alpha + Level++;
    }
    return shared + counter++;
}

int main(void)
{
    return step(ZETA) + report(_under) + Alpha_2 + level;
}

int overlay_one(int level)
{
    int alpha = level;
    return alpha * 3 + Level;
}
