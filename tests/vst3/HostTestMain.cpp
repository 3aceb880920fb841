/*
 * Runs the hosted-bundle tests and returns their result as exit status.
 */
#include "HostedBundle.h"

int main (int argc, char** argv)
{
    return runBundleTests (argc, argv);
}
