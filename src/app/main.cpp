/*
 * Turns the command line into option values and runs one action from them: verify, solve, import,
 * export or, with no subcommand, the game itself. Options are first bound to local variables, then
 * a single parse fills these, and only afterwards is an action picked and handed what it needs.
 * The chosen action's return value becomes the exit status, while a command line that cannot be
 * parsed ends with 2 before any action starts.
 */
#include <CLI/CLI.hpp>

#include "app/App.h"
#include "app/LevelFiles.h"
#include "app/Verify.h"
#include "solve/SolveCommand.h"

int main(int argc, char** argv) {
    CLI::App cli{"Brimful: draw lines, pour the water into the glass."};
    cli.set_version_flag("--version", "brimful 0.1");
    // CLI11 keeps references to the variables given to add_option and add_flag, so this object and
    // the locals below must stay alive and in place until the parse is done. An option that is not
    // given leaves its variable as it was, so the defaults are the members' own initial values.
    AppOptions o;
    cli.add_option("--scene", o.scene,
                   "start in this scene: a name or build index (after the boot scene), or a "
                   "scene file (loaded alone)");
    cli.add_flag("--headless", o.headless, "run without a window, at 1/60 s per frame");
    // A check runs during the parse: a negative count never reaches runApp but ends in the
    // ParseError handler with status 2.
    cli.add_option("--frames", o.frames, "run at least this many frames (from the start scene)")
        ->check(CLI::NonNegativeNumber);
    // capture_default_str copies the value the member holds at this moment into the help text, so
    // a default has to be set before this call to be shown.
    cli.add_option("--screen", o.screen, "headless screen size in pixels, WxH")
        ->capture_default_str();
    cli.add_option("--orientation", o.orientation, "screen orientation")
        ->check(CLI::IsMember(
            {"portrait", "portrait-upside-down", "landscape-left", "landscape-right"}))
        ->capture_default_str();
    cli.add_option("--platform", o.platform, "what the game is told it runs on")
        ->check(CLI::IsMember({"desktop", "android", "editor-windows", "editor-linux"}))
        ->capture_default_str();
    cli.add_option("--host", o.host, "host activity: none, dev, dev-fail or exec:COMMAND")
        ->capture_default_str();
    cli.add_option("--host-store", o.hostStore, "store the dev host reports: MI, VIVO or OPPO")
        ->check(CLI::IsMember({"MI", "VIVO", "OPPO"}));
    cli.add_option("--host-packages", o.hostPackages,
                   "package names the dev host reports as installed");
    cli.add_option("--data-dir", o.dataDir, "folder of the saved preferences");
    cli.add_option("--assets", o.assetsDir, "folder of the game's assets");
    cli.add_option("--seed", o.seed, "seed of the random numbers");
    // The script must exist when the command line is parsed; the output paths below have no such
    // check here.
    cli.add_option("--script", o.script, "input script (JSON lines)")->check(CLI::ExistingFile);
    cli.add_option("--trace", o.trace, "write a trace of the run (JSON lines)");
    cli.add_option("--snapshot", o.snapshot, "write the final state (JSON) at exit");
    cli.add_option("--screenshot", o.screenshot, "save the last frame as PNG at exit");
    cli.add_option("--timing", o.timing, "write frame-time figures (JSON) at exit");
    cli.add_option("--record", o.record,
                   "write the pointer input (presses, paths, releases) as an input script; "
                   "frames are fixed steps, so --script replays it headless");
    cli.add_flag("--fixed-step", o.fixedStep,
                 "window frames of exactly one 1/60 s physics step, as headless frames are");
    cli.add_flag("--log-all", o.logAll,
                 "keep the log on even after the game switches it off (and show debug lines)");
    cli.add_flag("--verbose", o.verbose,
                 "show debug lines on the terminal too, not only errors (while the log is on)");
    // Stays empty when no LEVEL is given, which runVerify and runThrowaway take as every numbered
    // level.
    std::vector<std::string> levels;
    CLI::App* verify = cli.add_subcommand(
        "verify",
        "draw each level's hint headless on a fresh store and report the win, the 71st "
        "particle's frame, stars, ink and particles; non-zero exit unless every level is won "
        "within 20 s (no LEVEL: every numbered level of the build list)");
    verify->add_option("LEVEL", levels, "a level name or build index, or a level scene file");
    bool throwaway = false;
    int verifyJobs = 1;
    std::string picturesDir;
    verify->add_flag("--throwaway", throwaway,
                     "instead of the hint, play a table of thoughtless strokes (dabs, a flat line "
                     "under the tap, a straight line from the tap into the glass); non-zero exit "
                     "when any of them wins a level");
    // Both ends are allowed: 1 and 256 pass, while 0 or 257 is refused as a bad command line.
    verify->add_option("--jobs", verifyJobs, "levels (or throwaway plays) played at once")
        ->check(CLI::Range(1, 256));
    verify->add_option("--pictures", picturesDir,
                       "save each level's picture at its win as DIR/LEVEL.png");
    // Lets the options of the main command stand after the subcommand too, so "verify 12 --seed 5"
    // works like "--seed 5 verify 12".
    verify->fallthrough();
    SolveCommand solve;
    CLI::App* solveCommand = addSolveCommand(cli, solve);
    std::string importFile, importName, exportName, exportFile;
    CLI::App* import = cli.add_subcommand(
        "import",
        "keep a level file among the player's levels (after loading it and playing its "
        "hint); a file that is no level is refused");
    import->add_option("FILE", importFile, "the level scene file")->required();
    import->add_option("--name", importName, "the name to keep it under (default: its own)");
    import->fallthrough();
    CLI::App* exportCmd =
        cli.add_subcommand("export", "write one of the player's levels to a file");
    exportCmd->add_option("NAME", exportName, "the level's name")->required();
    exportCmd->add_option("FILE", exportFile, "where to write it")->required();
    exportCmd->fallthrough();
    try {
        // Requests for help and the version leave the parse as exceptions as well. Their types
        // derive from ParseError, so their handlers have to come first; otherwise --help would end
        // with 2 instead of 0.
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        // Every bad command line is bad input: one exit status for all of them.
        cli.exit(e);
        return 2;
    }
    // A subcommand tests true once the parse has met it. The pictures folder goes to runVerify
    // alone, so --pictures changes nothing together with --throwaway.
    if (*verify)
        return throwaway ? runThrowaway(o, levels, verifyJobs)
                         : runVerify(o, levels, verifyJobs, picturesDir);
    if (*solveCommand) return runSolve(o, solve);
    // An empty name becomes nullopt, so leaving out --name and giving it an empty string both keep
    // the level under its own name.
    if (*import)
        return runImport(
            o, importFile,
            importName.empty() ? std::nullopt : std::optional<std::string>(importName));
    if (*exportCmd) return runExport(o, exportName, exportFile);
    return runApp(o);
}
