/* page6.cmd - Installing.

   The installation run reports to the window registered with inst_setwindow: it writes
   "Copying Files for ... Press "Exit Installation" to Abort." into the window's text with
   the id 358 once per package, and moves the slider registered with inst_setslider once
   per file. The button with the id 258 is disabled while the overwrite question is open.
   Binding it to "exit" makes it stop the run: the run ends as aborted, and the user is
   asked whether the files copied so far should be deleted.

   inst_start starts the run on a thread of its own and returns at once; when the run has
   completed (and the desktop and CONFIG.SYS questions are answered) the page named there
   runs. A failed or stopped run ends the program instead. */

parse arg previous

flags = inst_bitor(BK_FCF_TITLEBAR, BK_FCF_SYSMENU, BK_FCF_DLGBORDER, BK_FCF_TASKLIST)
frame = bk_window_new(HWND_DESKTOP, INSTALLER_TITLE, flags)

column = bk_box_new(BOXVERT, 8)
call bk_box_pack_start frame, column, 0, 0, TRUE, TRUE, 0

heading = bk_text_new("Installing" INSTALLER_APPLICATION INSTALLER_VERSION, 610)
call bk_window_set_font heading, "12.WarpSans Bold"
call bk_box_pack_start column, heading, 480, 30, TRUE, FALSE, 5

/* The status line: the run fills it in. */
status = bk_text_new("Preparing the installation...", 358)
call bk_box_pack_start column, status, 480, 22, TRUE, FALSE, 5

/* bk_slider_new makes a read-only ribbon-strip slider: a progress bar. */
slider = bk_slider_new(357)
call bk_box_pack_start column, slider, 480, 32, TRUE, FALSE, 5

filler = bk_text_new("", 0)
call bk_box_pack_start column, filler, 480, 10, TRUE, TRUE, 0

buttons = bk_box_new(BOXHORZ, 0)
call bk_box_pack_start column, buttons, 0, 0, TRUE, FALSE, 0
space = bk_text_new("", 0)
call bk_box_pack_start buttons, space, 10, 30, TRUE, FALSE, 0
stop = bk_button_new("Exit Installation", 258)
call bk_box_pack_start buttons, stop, 140, 30, FALSE, FALSE, 5

call inst_setbutton 258, "exit"

width = 540
height = 220
call bk_window_set_pos_size frame, (bk_screen_width() - width) % 2, (bk_screen_height() - height) % 2, width, height
call bk_window_show frame

/* The run's window and progress bar first, then the run. */
call inst_setwindow frame
call inst_setslider slider
if previous <> 0 then call bk_window_destroy previous
call inst_start "page7.cmd"
return 0
