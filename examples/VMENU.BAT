@ECHO OFF
REM VMENU.BAT: the loop around the vortelin menu. vortelin shows the menu,
REM writes VESK.BAT with the command lines of the action picked and ends;
REM this file then runs VESK.BAT and starts the menu again.
REM
REM Start it in the directory of the communications program, the one
REM VORTELIN.CFG names as COMM: vortelin reads VORTELIN.CFG and
REM VORTELIN.SCR and writes VESK.BAT in the current directory, and every
REM VESK.BAT ends by changing back to that directory.
REM
REM Exit status of vortelin: 0 VESK.BAT written, 1 VESK.BAT could not be
REM written, 150 interrupted by Ctrl+C or Ctrl+Break, nothing written.
REM IF ERRORLEVEL n holds for n and every status above it, so 150 is
REM tested before 1.
REM Quit, too, only brings the menu back: Ctrl+C ends the loop.
:MENU
VORTELIN
IF ERRORLEVEL 150 GOTO END
IF ERRORLEVEL 1 GOTO FAILED
REM CALL, not just VESK: a batch file started without CALL does not
REM return to the one that started it.
CALL VESK.BAT
GOTO MENU
:FAILED
ECHO VORTELIN could not write VESK.BAT; the menu stops here.
:END
